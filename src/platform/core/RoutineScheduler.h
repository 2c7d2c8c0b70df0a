#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Routine.h"
#include "platform/core/RoutineHandle.h"

namespace platform {

class Behaviour;
class Time;

// One run: a routine started on a behaviour, with the chain of routines it awaits. Only the
// innermost routine of the chain is ever suspended on a wait.
struct RoutineRun {
    RoutineScheduler* scheduler = nullptr;
    Behaviour* owner = nullptr;
    Routine root;
    Routine::Handle resumePoint;  // the innermost suspended routine
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    WaitKind wait = WaitKind::None;
    double waitStart = 0.0;  // clock reading (scaled or real seconds) when a timed wait began
    double waitSeconds = 0.0;
    std::uint64_t waitMark = 0;  // the frame, or the last physics step resumed, when the wait began
    bool inUse = false;
    bool executing = false;
    bool ended = false;  // finished by itself or stopped: the resumer frees it
};

// Hosts every run of the engine. Runs live in reusable slots, so starting allocates only the
// coroutine frames and resuming allocates nothing once the queues have grown to their working size.
// Destroying a run's frames is deferred while the run is executing: the resumer frees it when the
// resumption returns, so a routine may stop or restart its own run.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Behaviour& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAllOf(const Behaviour& owner);
    bool IsRunning(RoutineHandle handle) const;
    std::size_t RunningCount() const { return _running; }

    // Called by the frame after the contact callbacks of physics step `stepIndex` (counted from 1):
    // resumes every run that began waiting before this pass, so a wait begun during the pass
    // resumes after the following step.
    void ResumeAfterPhysicsStep(std::uint64_t stepIndex);
    // Whether a run may be resumed after the next physics step (a stopped run may still be counted).
    bool WaitsForPhysicsStep() const { return !_stepWaiters.empty(); }
    // Called by the frame after the every-frame calls: resumes the frame and time waits that are due.
    void ResumeFrameWaits();

    // Called by the waits of a suspending routine.
    void Park(RoutineRun& run, Routine::Handle innermost, WaitKind kind, double seconds);

private:
    RoutineRun* Resolve(RoutineHandle handle) const;
    void Resume(RoutineRun& run);
    void Free(RoutineRun& run);
    bool IsDue(const RoutineRun& run) const;

    const Time& _time;
    std::vector<std::unique_ptr<RoutineRun>> _slots;
    std::vector<std::uint32_t> _freeSlots;
    std::vector<RoutineHandle> _frameWaiters;
    std::vector<RoutineHandle> _stepWaiters;
    std::vector<RoutineHandle> _scratch;
    std::uint64_t _stepIndex = 0;
    std::size_t _running = 0;
};

}  // namespace platform
