/*
 * Brings the game up in a browser page and answers the page's questions about it. Start waits for
 * the saved progress; Begin then opens the canvas, builds the engine, loads the scene and connects
 * input and the frame loop, whose callback flushes the trace and saves changed progress. The loop
 * is made last, so a non-null _loop means that everything else exists, and the public queries test
 * it before they touch the engine or the canvas.
 */
#include "web/BrowserGame.h"

#include <sstream>
#include <vector>

#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>

#include "app/GameEngine.h"
#include "app/PointerTargets.h"
#include "app/Runner.h"
#include "app/StartScene.h"
#include "characters/Enemy.h"
#include "frontend/web/TouchInput.h"
#include "frontend/web/WebCanvas.h"
#include "frontend/web/WebLoop.h"
#include "platform/core/SceneObject.h"

namespace web {

namespace {

constexpr const char* CanvasSelector = "#game";
constexpr const char* AssetsFolder = "/assets";
// Both the engine's preferences and the storage get this path, so the file that the game writes is
// the one carried to the browser.
constexpr const char* PrefsFile = "/saved/prefs.json";
// What the page's log carries: enough to follow a level (its scenes, the hub's events, errors,
// slow motion, deaths, saved progress) without a record per animation parameter.
const std::vector<std::string> PageTraceKinds = {"scene", "event", "log", "timescale", "death", "prefs"};
const std::string MainCamera = "Hero/Camera Rig/Pivot/Main Camera";
// An enemy's head below its object: taps aim at the skull's collider.
const std::string HeadTarget = "/Body/Pelvis/Spine/Chest/Head/Skull";

EM_JS(void, ShowFailure, (const char* text), {
    if (Module.onFailure) {
        Module.onFailure(UTF8ToString(text));
    }
});

EM_JS(void, AnnounceFirstFrame, (), {
    if (Module.onFirstFrame) {
        Module.onFirstFrame();
    }
});

}  // namespace

BrowserGame::BrowserGame(std::string startScene) : _startScene(std::move(startScene)), _storage(PrefsFile) {}

// Defined here because deleting through unique_ptr needs the complete types, which the header only
// declares. Members go in reverse order of declaration: the loop and the input before the canvas
// and engine they refer to, and the engine before the log whose stream it writes to.
BrowserGame::~BrowserGame() = default;

void BrowserGame::Start() {
    // The callback holds a plain `this`, so the object must still exist when the asynchronous load
    // ends.
    _storage.Load([this] { Begin(); });
}

void BrowserGame::Begin() {
    std::string error;
    _canvas = frontend::WebCanvas::Open(CanvasSelector, error);
    if (_canvas == nullptr) {
        ShowFailure(error.c_str());
        return;
    }
    platform::EngineSettings settings;
    settings.assetsRoot = AssetsFolder;
    settings.prefsFile = PrefsFile;
    settings.screenSize = _canvas->PixelSize();
    settings.traceStream = &_log.Stream();
    settings.traceKinds = PageTraceKinds;
    // Frames follow the browser's clock, as windowed play on the desktop does.
    settings.maxPhysicsStepsPerFrame = app::Runner::WallClockPhysicsStepCap;
    _engine = app::MakeGameEngine(std::move(settings));
    std::ostringstream errors;
    if (!app::LoadStartScene(*_engine, _startScene, errors)) {
        ShowFailure(errors.str().c_str());
        // _loop is still null here, so the queries keep giving their answers for a game that is
        // not running.
        return;
    }
    _input = std::make_unique<frontend::TouchInput>(*_canvas, *_engine);
    _loop = std::make_unique<frontend::WebLoop>(*_canvas, *_engine, [this] {
        _engine->GetTrace().Flush();
        _storage.PersistWhenChanged();
        if (_loop->Frames() == 1) {
            AnnounceFirstFrame();
        }
    });
    // Started only after the assignment, since the callback reads _loop.
    _loop->Start();
}

std::string BrowserGame::EnemyPoints() const {
    nlohmann::json points = nlohmann::json::array();
    if (_loop == nullptr) {
        return points.dump();
    }
    for (const game::Enemy* enemy : _engine->FindComponents<game::Enemy>()) {
        if (enemy->IsDead()) {
            continue;
        }
        const std::string path = enemy->Object().Path();
        std::string unseen;
        // The point is the head's, while the entry carries the enemy's own path; an enemy whose
        // head gives no point is left out.
        const auto point = app::ScreenPointOfObject(*_engine, path + HeadTarget, MainCamera, unseen);
        if (point) {
            const platform::Vec2 onPage = ToCss(*point);
            points.push_back({{"path", path}, {"x", onPage.x}, {"y", onPage.y}});
        }
    }
    return points.dump();
}

std::string BrowserGame::ElementPoint(const std::string& path) const {
    if (_loop == nullptr) {
        return "null";
    }
    std::string hidden;
    const auto point = app::ScreenPointOfElement(*_engine, path, hidden);
    if (!point) {
        return "null";
    }
    const platform::Vec2 onPage = ToCss(*point);
    return nlohmann::json{{"x", onPage.x}, {"y", onPage.y}}.dump();
}

platform::Vec2 BrowserGame::ToCss(platform::Vec2 pixel) const {
    // Both sizes are read at every call, because the drawing buffer's scale can change while the
    // game runs.
    const platform::Vec2 css = _canvas->CssSize();
    const platform::Vec2 pixels = _canvas->PixelSize();
    // The engine counts y upwards and the page downwards, so y is flipped before it is scaled.
    // With an 800 by 600 buffer shown at 400 by 300 CSS pixels, pixel (200, 450) gives x = 200 *
    // 400 / 800 = 100 and y = (600 - 450) * 300 / 600 = 75.
    return {pixel.x * css.x / pixels.x, (pixels.y - pixel.y) * css.y / pixels.y};
}

long long BrowserGame::Frames() const {
    return _loop != nullptr ? _loop->Frames() : 0;
}

std::string BrowserGame::FrameStatistics() const {
    if (_loop == nullptr) {
        return "null";
    }
    const frontend::FrameStatistics& drawn = _loop->LastFrameStatistics();
    return nlohmann::json{{"drawCalls", drawn.drawCalls},
                          {"triangles", drawn.triangles},
                          {"stateChanges", drawn.stateChanges}}
        .dump();
}

double BrowserGame::PixelScale() const {
    return _loop != nullptr ? _loop->PixelScale() : 0.0;
}

void BrowserGame::HoldPixelScale(double scale) {
    if (_loop != nullptr) {
        _loop->HoldPixelScale(scale);
    }
}

}  // namespace web
