/*
 * Carries routines across frames by keeping each run in a slot and a handle to it in a wait list.
 * Start resumes a new run at once; when its innermost routine waits, Park queues the handle, and
 * the frame or physics pass resumes the run once the wait is due. Stopping a run leaves its list
 * entry behind, and Resolve rejects it when a pass gets there. Both passes walk the same scratch
 * list, so neither may be called from a routine being resumed by a pass.
 */
#include "platform/core/RoutineScheduler.h"

#include <utility>

#include "platform/core/Time.h"

namespace platform {

namespace {

// Sums of frame deltas drift below round numbers (60 × 1/60 < 1); a wait of exactly the gathered
// time must still end in that frame.
constexpr double TimeTolerance = 1e-6;

}  // namespace

RoutineScheduler::RoutineScheduler(const Time& time) : _time(time) {}

RoutineScheduler::~RoutineScheduler() {
    for (auto& run : _slots) {
        run->inUse = false;
        run->root = Routine();
    }
}

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine routine) {
    if (routine.IsEmpty()) {
        return {};
    }
    std::uint32_t slot = 0;
    if (!_freeSlots.empty()) {
        slot = _freeSlots.back();
        _freeSlots.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(_slots.size());
        _slots.push_back(std::make_unique<RoutineRun>());
        // A run waits in one list at a time: with room for every run, parking allocates nothing.
        // The pass under way may be walking the scratch list; it gets its room when the pass ends.
        _frameWaiters.reserve(_slots.size());
        _stepWaiters.reserve(_slots.size());
    }
    RoutineRun& run = *_slots[slot];
    run.scheduler = this;
    run.owner = &owner;
    run.slot = slot;
    // Skips 0, the empty handle: a fresh slot goes from 0 to 1, and UINT32_MAX wraps to 1.
    run.generation = run.generation == UINT32_MAX ? 1 : run.generation + 1;
    run.root = std::move(routine);
    run.root._handle.promise().run = &run;
    run.resumePoint = run.root._handle;
    run.wait = WaitKind::None;
    run.inUse = true;
    run.ended = false;
    ++_running;
    // Taken before Resume, which may free the run and let another one take the slot with a new
    // generation.
    const RoutineHandle handle{slot, run.generation};
    Resume(run);
    return handle;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    RoutineRun* run = Resolve(handle);
    if (run == nullptr || run->ended) {
        return;
    }
    // If a routine stops its own run and then waits, Park queues nothing; control returns to
    // Resume, which sees the flag and frees the run.
    run->ended = true;
    if (!run->executing) {
        Free(*run);
    }
}

void RoutineScheduler::StopAllOf(const Behaviour& owner) {
    // Walks by index and rereads the size: freeing a run can start another from a local's
    // destructor and grow _slots, which would invalidate iterators.
    for (std::size_t i = 0; i < _slots.size(); ++i) {
        RoutineRun& run = *_slots[i];
        if (run.inUse && run.owner == &owner) {
            Stop({run.slot, run.generation});
        }
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    const RoutineRun* run = Resolve(handle);
    return run != nullptr && !run->ended;
}

void RoutineScheduler::ResumeAfterPhysicsStep(std::uint64_t stepIndex) {
    // Set before any run resumes: a run that parks during the pass of step 5 gets mark 5, fails 5
    // < 5, and so waits for step 6.
    _stepIndex = stepIndex;
    std::swap(_stepWaiters, _scratch);
    for (const RoutineHandle handle : _scratch) {
        RoutineRun* run = Resolve(handle);
        if (run == nullptr || run->ended || run->wait != WaitKind::NextPhysicsStep) {
            continue;
        }
        if (run->waitMark < stepIndex) {
            Resume(*run);
        } else {
            _stepWaiters.push_back(handle);
        }
    }
    _scratch.clear();
    _scratch.reserve(_slots.size());
}

void RoutineScheduler::ResumeFrameWaits() {
    std::swap(_frameWaiters, _scratch);
    for (const RoutineHandle handle : _scratch) {
        RoutineRun* run = Resolve(handle);
        if (run == nullptr || run->ended || run->wait == WaitKind::None ||
            run->wait == WaitKind::NextPhysicsStep) {
            continue;
        }
        if (IsDue(*run)) {
            Resume(*run);
        } else {
            _frameWaiters.push_back(handle);
        }
    }
    _scratch.clear();
    _scratch.reserve(_slots.size());
}

void RoutineScheduler::Park(RoutineRun& run, Routine::Handle innermost, WaitKind kind, double seconds) {
    if (run.ended) {
        return;  // stopped while executing: the resumer frees it when this resumption returns
    }
    run.resumePoint = innermost;
    run.wait = kind;
    run.waitSeconds = seconds;
    const RoutineHandle handle{run.slot, run.generation};
    if (kind == WaitKind::NextPhysicsStep) {
        run.waitMark = _stepIndex;
        _stepWaiters.push_back(handle);
        return;
    }
    run.waitMark = _time.FrameCount();
    run.waitStart = kind == WaitKind::RealSeconds ? _time.UnpausedRealSinceStart() : _time.SinceStart();
    _frameWaiters.push_back(handle);
}

// A run stopped while executing still resolves until it is freed, so callers check `ended` as
// well.
RoutineRun* RoutineScheduler::Resolve(RoutineHandle handle) const {
    if (handle.IsEmpty() || handle.slot >= _slots.size()) {
        return nullptr;
    }
    RoutineRun* run = _slots[handle.slot].get();
    return run->inUse && run->generation == handle.generation ? run : nullptr;
}

void RoutineScheduler::Resume(RoutineRun& run) {
    run.executing = true;
    run.wait = WaitKind::None;
    // Returns when a routine of the chain parks or the run finishes; passing between nested
    // routines happens inside this one call.
    run.resumePoint.resume();
    run.executing = false;
    if (run.ended) {
        Free(run);
    }
}

void RoutineScheduler::Free(RoutineRun& run) {
    // The slot is given back before any frame dies, since a destructor that starts a routine may
    // be handed this very slot. Moving the root out keeps the old frames apart from that new run.
    run.inUse = false;
    run.wait = WaitKind::None;
    --_running;
    _freeSlots.push_back(run.slot);
    // Destroying the frames last: their locals' destructors may start or stop other runs.
    Routine frames = std::move(run.root);
}

bool RoutineScheduler::IsDue(const RoutineRun& run) const {
    // Makes every frame or time wait last into a later frame: Seconds(0) parked in frame 10 is
    // refused there and is due in frame 11.
    if (_time.FrameCount() <= run.waitMark) {
        return false;
    }
    switch (run.wait) {
        case WaitKind::NextFrame:
            return true;
        case WaitKind::ScaledSeconds:
            return _time.SinceStart() - run.waitStart + TimeTolerance >= run.waitSeconds;
        case WaitKind::RealSeconds:
            return _time.UnpausedRealSinceStart() - run.waitStart + TimeTolerance >= run.waitSeconds;
        case WaitKind::None:
        case WaitKind::NextPhysicsStep:
            break;
    }
    return false;
}

}  // namespace platform
