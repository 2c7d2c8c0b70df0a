/*
 * Drives the game one browser animation frame at a time through a static callback that carries the
 * loop's own pointer. The buffer's size is settled before the engine ticks, so pending presses,
 * game logic and drawing share one set of pixel dimensions.
 */
#include "frontend/web/WebLoop.h"

#include <emscripten/emscripten.h>

#include "frontend/web/WebCanvas.h"
#include "platform/engine/Engine.h"

namespace frontend {

namespace {

constexpr double FirstFrameSeconds = 1.0 / 60.0;
// Let the browser pace the loop by the display's refresh.
constexpr int BrowserFramesPerSecond = 0;
// The pace the page aims for: a phone's display of 60 frames a second. (A faster display that the
// page drives at 60 is fast enough.)
constexpr double DisplayIntervalSeconds = 1.0 / 60.0;

}  // namespace

WebLoop::WebLoop(WebCanvas& canvas, platform::Engine& engine, std::function<void()> afterFrame)
    : _canvas(canvas),
      _engine(engine),
      _afterFrame(std::move(afterFrame)),
      _renderer(engine),
      _scaler(WebCanvas::CeilingScale(), DisplayIntervalSeconds) {}

void WebLoop::Start() {
    // Later frames report the size only when it changes, so the engine has to be given the opening
    // size here.
    _engine.SetScreenSize(_canvas.PixelSize());
    emscripten_set_main_loop_arg(&WebLoop::OnAnimationFrame, this, BrowserFramesPerSecond, EM_FALSE);
}

void WebLoop::OnAnimationFrame(void* self) {
    static_cast<WebLoop*>(self)->Frame();
}

double WebLoop::PixelScale() const {
    return _canvas.Scale();
}

void WebLoop::HoldPixelScale(double scale) {
    _held = true;
    _canvas.SetScale(scale);
}

void WebLoop::Frame() {
    const double now = emscripten_get_now();
    const double delta = _frames == 0 ? FirstFrameSeconds : (now - _lastMilliseconds) / 1000.0;
    _lastMilliseconds = now;
    // The first frame's interval is assumed rather than measured, so it is kept from the
    // controller.
    if (!_held && _frames > 0 && _scaler.OnFrame(delta)) {
        _canvas.SetScale(_scaler.Scale());
    }
    FollowCanvas();
    _engine.Tick(delta);
    _renderer.Draw();
    ++_frames;
    _afterFrame();
}

void WebLoop::FollowCanvas() {
    const platform::Vec2 before = _canvas.PixelSize();
    if (!_canvas.FollowLayout()) {
        return;
    }
    MovePendingPresses(before, _canvas.PixelSize());
    _engine.SetScreenSize(_canvas.PixelSize());
}

void WebLoop::MovePendingPresses(platform::Vec2 from, platform::Vec2 to) {
    if (_engine.Pointer().Empty() || from.x <= 0.0f || from.y <= 0.0f) {
        return;
    }
    for (platform::PointerInput press : _engine.Pointer().Take()) {
        // Scaling each axis by its own ratio keeps a press on the same spot of the picture: x 300
        // in a buffer 600 wide becomes 200 at width 400.
        press.position *= to / from;
        _engine.Pointer().Push(press);
    }
}

}  // namespace frontend
