/*
 * Feeds browser touch and mouse events on the canvas into the engine's pointer stream. The
 * constructor registers static callbacks with this object as their user data, and the destructor
 * removes them. Each callback converts the position with ToPixels and pushes a press or release;
 * touches also pass through FingerId, whose table ties a browser touch identifier to a small
 * pointer id until the finger lifts.
 */
#include "frontend/web/TouchInput.h"

#include "frontend/web/WebCanvas.h"
#include "platform/engine/Engine.h"

namespace frontend {

namespace {

// Finger ids start at 1, so they never clash with the mouse.
constexpr int MousePointer = 0;
constexpr int LeftButton = 0;

}  // namespace

// The callbacks keep the raw address of this object, so it must stay in place for as long as they
// are registered.
TouchInput::TouchInput(WebCanvas& canvas, platform::Engine& engine) : _canvas(canvas), _engine(engine) {
    const char* target = _canvas.Selector().c_str();
    emscripten_set_touchstart_callback(target, this, EM_TRUE, &TouchInput::OnTouch);
    emscripten_set_touchend_callback(target, this, EM_TRUE, &TouchInput::OnTouch);
    emscripten_set_touchcancel_callback(target, this, EM_TRUE, &TouchInput::OnTouch);
    emscripten_set_touchmove_callback(target, this, EM_TRUE, &TouchInput::OnTouch);
    emscripten_set_mousedown_callback(target, this, EM_TRUE, &TouchInput::OnMouse);
    emscripten_set_mouseup_callback(target, this, EM_TRUE, &TouchInput::OnMouse);
}

// A null callback unregisters the handler, so no event can arrive with a dangling pointer. The
// selector is read again here, so the canvas must outlive this object.
TouchInput::~TouchInput() {
    const char* target = _canvas.Selector().c_str();
    emscripten_set_touchstart_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(target, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(target, nullptr, EM_TRUE, nullptr);
}

// Scales CSS units to canvas pixels and flips y to count from the bottom. With a 360×640 CSS size
// over 1080×1920 pixels, (100, 200) becomes (300, 1320). A canvas without area gives the origin
// instead of dividing by zero.
platform::Vec2 TouchInput::ToPixels(double cssX, double cssY) const {
    const platform::Vec2 css = _canvas.CssSize();
    const platform::Vec2 pixels = _canvas.PixelSize();
    if (css.x <= 0.0f || css.y <= 0.0f) {
        return {0.0f, 0.0f};
    }
    return {static_cast<float>(cssX) * pixels.x / css.x, pixels.y - static_cast<float>(cssY) * pixels.y / css.y};
}

// A release looks up the id and frees it; a press takes the lowest id not in use, so with 1 and 3
// held the next finger gets 2.
int TouchInput::FingerId(long finger, bool down) {
    if (!down) {
        const auto found = _fingers.find(finger);
        const int id = found != _fingers.end() ? found->second : MousePointer + 1;
        _fingers.erase(finger);
        return id;
    }
    const auto taken = [this](int id) {
        for (const auto& [other, otherId] : _fingers) {
            if (otherId == id) {
                return true;
            }
        }
        return false;
    };
    int id = MousePointer + 1;
    while (taken(id)) {
        ++id;
    }
    _fingers[finger] = id;
    return id;
}

EM_BOOL TouchInput::OnTouch(int eventType, const EmscriptenTouchEvent* event, void* self) {
    auto& input = *static_cast<TouchInput*>(self);
    // Moves push nothing, but claiming them stops the browser from scrolling or zooming with the
    // drag.
    if (eventType == EMSCRIPTEN_EVENT_TOUCHMOVE) {
        return EM_TRUE;
    }
    const bool down = eventType == EMSCRIPTEN_EVENT_TOUCHSTART;
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        // The event also lists fingers that did not change, and these must not be pushed again. A
        // press of a finger already held is skipped too, or it would take a second id.
        if (!touch.isChanged || (down && input._fingers.contains(touch.identifier))) {
            continue;
        }
        // A release without a recorded press is dropped, so FingerId's fallback id is not used
        // from here.
        if (!down && !input._fingers.contains(touch.identifier)) {
            continue;
        }
        // Anything but a touch start counts as a release here, so a cancelled touch also lifts its
        // pointer and frees its id.
        const int id = input.FingerId(touch.identifier, down);
        input._engine.Pointer().Push({down ? platform::PointerAction::Down : platform::PointerAction::Up,
                                      input.ToPixels(touch.targetX, touch.targetY), id});
    }
    // Claiming the event also keeps the browser from following a tap with emulated mouse events,
    // which would count it twice.
    return EM_TRUE;
}

EM_BOOL TouchInput::OnMouse(int eventType, const EmscriptenMouseEvent* event, void* self) {
    auto& input = *static_cast<TouchInput*>(self);
    // Other buttons are left to the browser's own handling.
    if (event->button != LeftButton) {
        return EM_FALSE;
    }
    const bool down = eventType == EMSCRIPTEN_EVENT_MOUSEDOWN;
    input._engine.Pointer().Push({down ? platform::PointerAction::Down : platform::PointerAction::Up,
                                  input.ToPixels(event->targetX, event->targetY), MousePointer});
    return EM_TRUE;
}

}  // namespace frontend
