#include <memory>
#include <string>

#include <emscripten/emscripten.h>

#include "web/BrowserGame.h"

// The browser program: the page's script calls main() with its arguments (`--scene N` from the
// page's address), then asks the game through the exported functions below.
namespace {

// The page's one game, alive for the rest of the page once main() has returned.
std::unique_ptr<web::BrowserGame> page;
std::string answer;  // the last text handed to the page; valid until the next call

}  // namespace

extern "C" {

// Living enemies on the screen and where their heads are, as JSON (see BrowserGame::EnemyPoints).
EMSCRIPTEN_KEEPALIVE const char* stillshot_enemy_points() {
    answer = page != nullptr ? page->EnemyPoints() : "[]";
    return answer.c_str();
}

// The centre of a UI element on the page, as JSON, or null (see BrowserGame::ElementPoint).
EMSCRIPTEN_KEEPALIVE const char* stillshot_element_point(const char* path) {
    answer = page != nullptr ? page->ElementPoint(path) : "null";
    return answer.c_str();
}

// Frames drawn since the level opened.
EMSCRIPTEN_KEEPALIVE double stillshot_frames() {
    return page != nullptr ? static_cast<double>(page->Frames()) : 0.0;
}

// What the last drawn frame cost the GL, as JSON (see BrowserGame::FrameStatistics).
EMSCRIPTEN_KEEPALIVE const char* stillshot_frame_statistics() {
    answer = page != nullptr ? page->FrameStatistics() : "null";
    return answer.c_str();
}

// The canvas's drawing-buffer pixels per CSS pixel now (see BrowserGame::PixelScale).
EMSCRIPTEN_KEEPALIVE double stillshot_pixel_scale() {
    return page != nullptr ? page->PixelScale() : 0.0;
}

// Holds the drawing buffer at `scale` pixels per CSS pixel, in the range (0, 4], whatever the
// frame rate (see BrowserGame::HoldPixelScale); other values are ignored.
EMSCRIPTEN_KEEPALIVE void stillshot_hold_pixel_scale(double scale) {
    if (page != nullptr && scale > 0.0 && scale <= 4.0) {
        page->HoldPixelScale(scale);
    }
}

}  // extern "C"

int main(int argc, char** argv) {
    std::string scene = "0";
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--scene") {
            scene = argv[i + 1];
        }
    }
    page = std::make_unique<web::BrowserGame>(scene);
    page->Start();
    return 0;
}
