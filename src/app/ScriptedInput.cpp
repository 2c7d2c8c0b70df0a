#include "app/ScriptedInput.h"

#include <optional>
#include <string>
#include <utility>

#include "app/PointerTargets.h"
#include "platform/engine/Engine.h"

namespace app {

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
            break;
        case InputAction::Kind::TapObject:
            point = ScreenPointOfObject(_engine, action.object, action.camera, error);
            break;
        case InputAction::Kind::Click:
            point = ScreenPointOfElement(_engine, action.object, error);
            break;
    }
    if (!point) {
        _engine.GetLog().Error("input: " + error);
        return;
    }
    _engine.Pointer().Push({platform::PointerAction::Down, *point, 0});
    _engine.Pointer().Push({platform::PointerAction::Up, *point, 0});
}

}  // namespace app
