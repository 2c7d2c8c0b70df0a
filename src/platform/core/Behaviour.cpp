/*
 * Forwards a behaviour's requests to the object services: enabled changes go to the lifecycle,
 * routines to the routine service, which records this behaviour as their host.
 */
#include "platform/core/Behaviour.h"

#include "platform/core/ObjectServices.h"
#include "platform/core/SceneObject.h"

namespace platform {

void Behaviour::SetEnabled(bool enabled) {
    if (enabled == _enabled) {
        return;
    }
    _enabled = enabled;
    // Before creation only the flag is stored, and the lifecycle is not told of the change.
    if (IsCreated()) {
        Services().lifecycle.EnabledChanged(*this);
    }
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (!Object().ActiveInHierarchy()) {
        Services().log.Error("a routine cannot start on '" + Object().Path() + "': the object is inactive");
        return {};
    }
    return Services().routines.Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) { Services().routines.Stop(handle); }

void Behaviour::StopAllRoutines() { Services().routines.StopAllOf(*this); }

Time& Behaviour::GetTime() const { return Services().time; }

Keyboard& Behaviour::GetKeyboard() const { return Services().keyboard; }

}  // namespace platform
