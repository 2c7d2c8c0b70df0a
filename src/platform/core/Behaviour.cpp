#include "platform/core/Behaviour.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace platform {

void Behaviour::SetEnabled(bool enabled) {
    if (enabled == _enabled) {
        return;
    }
    _enabled = enabled;
    if (IsCreated()) {
        GetEngine().GetLifecycle().EnabledChanged(*this);
    }
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (!Object().ActiveInHierarchy()) {
        GetEngine().GetLog().Error("a routine cannot start on '" + Object().Path() + "': the object is inactive");
        return {};
    }
    return GetEngine().Routines().Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) { GetEngine().Routines().Stop(handle); }

void Behaviour::StopAllRoutines() { GetEngine().Routines().StopAllOf(*this); }

Time& Behaviour::GetTime() const { return GetEngine().GetTime(); }

Keyboard& Behaviour::GetKeyboard() const { return GetEngine().GetKeyboard(); }

}  // namespace platform
