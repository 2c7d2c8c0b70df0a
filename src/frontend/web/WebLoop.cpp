#include "frontend/web/WebLoop.h"

#include <emscripten/emscripten.h>

#include "frontend/web/WebCanvas.h"
#include "platform/engine/Engine.h"

namespace frontend {

namespace {

constexpr double FirstFrameSeconds = 1.0 / 60.0;
// Let the browser pace the loop by the display's refresh.
constexpr int BrowserFramesPerSecond = 0;

}  // namespace

WebLoop::WebLoop(WebCanvas& canvas, platform::Engine& engine, std::function<void()> afterFrame)
    : _canvas(canvas), _engine(engine), _afterFrame(std::move(afterFrame)), _renderer(engine) {}

void WebLoop::Start() {
    _engine.SetScreenSize(_canvas.PixelSize());
    emscripten_set_main_loop_arg(&WebLoop::OnAnimationFrame, this, BrowserFramesPerSecond, EM_FALSE);
}

void WebLoop::OnAnimationFrame(void* self) {
    static_cast<WebLoop*>(self)->Frame();
}

void WebLoop::Frame() {
    if (_canvas.FollowLayout()) {
        _engine.SetScreenSize(_canvas.PixelSize());
    }
    const double now = emscripten_get_now();
    const double delta = _frames == 0 ? FirstFrameSeconds : (now - _lastMilliseconds) / 1000.0;
    _lastMilliseconds = now;
    _engine.Tick(delta);
    _renderer.Draw();
    ++_frames;
    _afterFrame();
}

}  // namespace frontend
