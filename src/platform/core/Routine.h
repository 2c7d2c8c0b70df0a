#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/core/Coroutine.h"

namespace platform {

class RoutineScheduler;
struct RoutineRun;

// A resumable routine: a coroutine that suspends itself to wait a frame, a span of scaled or real
// time, the next physics step, or the end of a nested routine. A Routine owns its coroutine frame;
// it does nothing until a behaviour starts it (Behaviour::StartRoutine) or another routine awaits
// it. Frames are allocated once when the routine is made; resuming allocates nothing. A frame freed
// goes back to a per-thread list of frames of its size class, so that a routine made again and
// again (a pooled bullet's flight at every shot) reuses the frames of its earlier runs.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        RoutineRun* run = nullptr;  // set when the routine joins a run
        Handle parent;              // the routine awaiting this one, if nested

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        // The game reports no errors by exception; one escaping a routine is a programming error.
        void unhandled_exception() noexcept;

        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };

    struct NestedAwaiter;

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool IsEmpty() const { return !_handle; }
    NestedAwaiter operator co_await() && noexcept;

private:
    friend class RoutineScheduler;
    explicit Routine(Handle handle) : _handle(handle) {}

    Handle _handle;
};

// Awaiting a routine runs it as a nested routine of the awaiting run, until it ends.
struct Routine::NestedAwaiter {
    Routine child;
    bool await_ready() const noexcept { return !child._handle || child._handle.done(); }
    std::coroutine_handle<> await_suspend(Handle awaiting) noexcept;
    void await_resume() noexcept {}
};

inline Routine::NestedAwaiter Routine::operator co_await() && noexcept { return NestedAwaiter{std::move(*this)}; }

enum class WaitKind : std::uint8_t { None, NextFrame, ScaledSeconds, RealSeconds, NextPhysicsStep };

// What `co_await NextFrame()` and the other waits hand to the scheduler.
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0.0;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle waiting) const noexcept;
    void await_resume() const noexcept {}
};

// Resumes in the next frame, after the every-frame calls.
inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame}; }
// Resumes in the first frame by which at least `seconds` of scaled time have gathered.
inline WaitAwaiter Seconds(double seconds) { return {WaitKind::ScaledSeconds, seconds}; }
// Like Seconds, in real time: unaffected by the time scale.
inline WaitAwaiter RealSeconds(double seconds) { return {WaitKind::RealSeconds, seconds}; }
// Resumes after the next physics step's contact callbacks.
inline WaitAwaiter NextPhysicsStep() { return {WaitKind::NextPhysicsStep}; }

}  // namespace platform
