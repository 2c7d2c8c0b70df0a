#pragma once

#include <map>

#include <emscripten/html5.h>

#include "platform/math/Math.h"

namespace platform {
class Engine;
}

namespace frontend {

class WebCanvas;

// Turns the canvas's touches and mouse button into the engine's pointer presses and releases, the
// same stream the desktop window makes: drawing-buffer pixels from the bottom-left corner, the
// mouse as pointer 0, each finger the lowest free id from 1 while it is down. Touch events are
// consumed (the page neither scrolls nor zooms, and the browser sends no copy of a touch as a
// mouse click), so one press is never counted twice. Presses are queued as they arrive, between
// frames, and reach the game in the next frame's input phase.
class TouchInput {
public:
    TouchInput(WebCanvas& canvas, platform::Engine& engine);
    ~TouchInput();
    TouchInput(const TouchInput&) = delete;
    TouchInput& operator=(const TouchInput&) = delete;

private:
    static EM_BOOL OnTouch(int eventType, const EmscriptenTouchEvent* event, void* self);
    static EM_BOOL OnMouse(int eventType, const EmscriptenMouseEvent* event, void* self);

    // A point on the canvas in CSS pixels from its top-left corner, in drawing-buffer pixels from
    // its bottom-left.
    platform::Vec2 ToPixels(double cssX, double cssY) const;
    int FingerId(long finger, bool down);

    WebCanvas& _canvas;
    platform::Engine& _engine;
    std::map<long, int> _fingers;  // fingers down, by the browser's touch id, to pointer ids
};

}  // namespace frontend
