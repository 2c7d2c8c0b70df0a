/*
 * Gives the frontend tests one shared offscreen window and, for each test, an engine with a
 * fixture scene loaded. The constructor opens the window before anything is drawn and gives the
 * engine its pixel size, and Render later captures a picture of that same size. Failures to open,
 * load or find something are thrown, which ends the calling test.
 */
#include "frontend/FrontendFixture.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "app/GameEngine.h"
#include "platform/render/Camera.h"

namespace frontend_testing {

frontend::Window& OffscreenWindow() {
    // Initialised once for the process. If opening throws, the static stays uninitialised and the
    // next call tries again.
    static const std::unique_ptr<frontend::Window> window = [] {
        frontend::WindowSettings settings;
        settings.size = {540.0f, 960.0f};
        settings.videoDriver = "offscreen";
        settings.vsync = false;
        std::string error;
        auto opened = frontend::Window::Open(settings, error);
        if (opened == nullptr) {
            throw std::runtime_error("no offscreen window: " + error);
        }
        return opened;
    }();
    return *window;
}

SceneEngine::SceneEngine(const std::string& sceneFile)
    : engine(app::MakeGameEngine(testing_support::QuietSettings(folder, FixtureAssets))) {
    engine->SetScreenSize(OffscreenWindow().PixelSize());
    platform::LoadErrors errors;
    if (!engine->Scenes().LoadFileNow(FixtureAssets / "scenes" / sceneFile, errors)) {
        throw std::runtime_error(errors.Format());
    }
}

platform::SceneObject& SceneEngine::Find(const std::string& path) const {
    platform::SceneObject* found = nullptr;
    engine->Scenes().ForEachLoadedObject([&](platform::SceneObject& object) {
        // The first object with the path wins when several share it; the walk still visits the
        // rest.
        if (found == nullptr && object.Path() == path) {
            found = &object;
        }
    });
    if (found == nullptr) {
        throw std::runtime_error("no object '" + path + "'");
    }
    return *found;
}

void SceneEngine::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        engine->Tick(1.0 / 60.0);
    }
}

frontend::FrameRenderer& SceneEngine::Renderer() {
    // Made late, after the constructor has opened the window whose GL context it draws with. It
    // refers to the engine and is declared after it, so it is destroyed first.
    if (_renderer == nullptr) {
        _renderer = std::make_unique<frontend::FrameRenderer>(*engine);
    }
    return *_renderer;
}

frontend::Screenshot SceneEngine::Render() {
    Renderer().Draw();
    const platform::Vec2 size = engine->ScreenSize();
    return frontend::Screenshot::Capture(static_cast<int>(size.x), static_cast<int>(size.y));
}

platform::Vec2 SceneEngine::Project(platform::Vec3 world) const {
    // The scene must have a main camera, as the result is used unchecked.
    const platform::Vec3 screen = platform::Camera::Main(*engine)->WorldToScreenPoint(world);
    return {screen.x, screen.y};
}

bool Near(const platform::Color& a, const platform::Color& b, float tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string Describe(const platform::Color& color) {
    std::ostringstream text;
    text << "(" << color.r << ", " << color.g << ", " << color.b << ")";
    return text.str();
}

}  // namespace frontend_testing
