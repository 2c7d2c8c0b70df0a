/*
 * Turns the due actions of an input script into engine input, once per input phase. OnInput takes
 * what is due by the frame's number and real time, and Apply routes each action: a key goes
 * straight to the keyboard, while taps and clicks are first resolved to one screen point and then
 * share a single push.
 */
#include "app/ScriptedInput.h"

#include <optional>
#include <string>
#include <utility>

#include "app/PointerTargets.h"
#include "platform/data/FieldTraits.h"
#include "platform/engine/Engine.h"

namespace app {

namespace {

// A script's taps are written for one screen; run on another they may land beyond its edge and touch
// nothing. Still applied: a pointer off the screen is what the script asks for.
void WarnOfTapOffScreen(platform::Engine& engine, platform::Vec2 point) {
    const platform::Vec2 screen = engine.ScreenSize();
    // The edges count as inside: on a screen 1080 wide, x = 1080 passes silently and x = 1081 is
    // logged.
    if (point.x < 0.0f || point.y < 0.0f || point.x > screen.x || point.y > screen.y) {
        engine.GetLog().Error("input: the tap at " + platform::FieldTraits<platform::Vec2>::Write(point).dump() +
                              " lies outside the " + std::to_string(static_cast<int>(screen.x)) + "x" +
                              std::to_string(static_cast<int>(screen.y)) + " screen");
    }
}

}  // namespace

ScriptedInput::ScriptedInput(platform::Engine& engine, InputScript script)
    : _engine(engine), _script(std::move(script)) {}

void ScriptedInput::OnInput() {
    const platform::Time& time = _engine.GetTime();
    for (const InputAction& action : _script.TakeDue(time.FrameCount(), time.RealSinceStart())) {
        Apply(action);
    }
}

void ScriptedInput::Apply(const InputAction& action) {
    std::string error;
    std::optional<platform::Vec2> point;
    switch (action.kind) {
        case InputAction::Kind::Key:
            _engine.GetKeyboard().Press(action.key);
            return;
        case InputAction::Kind::TapPoint:
            point = action.point;
            WarnOfTapOffScreen(_engine, action.point);
            break;
        case InputAction::Kind::TapObject:
            point = ScreenPointOfObject(_engine, action.object, action.camera, error);
            break;
        case InputAction::Kind::Click:
            point = ScreenPointOfElement(_engine, action.object, error);
            break;
    }
    // Only the two lookups by object can leave the point empty, and they put their reason in
    // `error`. The script goes on with its next action.
    if (!point) {
        _engine.GetLog().Error("input: " + error);
        return;
    }
    PushTap(_engine, *point);
}

}  // namespace app
