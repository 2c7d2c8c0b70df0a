#include "flow/CustomCoroutine.h"

#include "platform/engine/Engine.h"

namespace game {

void CustomCoroutineBase::Stop() {
    if (!IsProcessing()) {
        return;
    }
    _owner->StopRoutine(std::exchange(_coroutine, {}));
    TraceMoment("stop");
}

void CustomCoroutineBase::Begin(std::uint64_t ticket, platform::Routine wrapper) {
    TraceMoment("start");
    // The wrapper runs up to its first wait inside StartRoutine. If it already ended there, or a
    // newer Start took over meanwhile, the returned handle must not mark this handle busy.
    const platform::RoutineHandle started = _owner->StartRoutine(std::move(wrapper));
    if (ticket == _ticket && _owner->GetEngine().Routines().IsRunning(started)) {
        _coroutine = started;
    }
}

bool CustomCoroutineBase::MarkEnded(std::uint64_t ticket) {
    if (ticket != _ticket) {
        return false;
    }
    _coroutine = {};
    TraceMoment("finish");
    return true;
}

void CustomCoroutineBase::TraceMoment(const char* what) const {
    platform::Trace& trace = _owner->GetEngine().GetTrace();
    if (trace.Wants("routine")) {
        trace.Write("routine", {{"owner", _owner->Object().Path()}, {"routine", _name}, {"what", what}});
    }
}

}  // namespace game
