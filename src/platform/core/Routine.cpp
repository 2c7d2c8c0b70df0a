#include "platform/core/Routine.h"

#include <exception>

#include "platform/core/RoutineScheduler.h"

namespace platform {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_handle) {
            _handle.destroy();
        }
        _handle = std::exchange(other._handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (_handle) {
        _handle.destroy();
    }
}

void Routine::promise_type::unhandled_exception() noexcept { std::terminate(); }

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
    promise_type& promise = finished.promise();
    if (promise.parent && !promise.run->ended) {
        // Hand control back to the awaiting routine; its NestedAwaiter owns and frees this frame.
        promise.run->resumePoint = promise.parent;
        return promise.parent;
    }
    // The root finished, or a nested routine finished after its run was stopped: the awaiting
    // routines never go on, and the resumer frees the run.
    if (promise.run != nullptr) {
        promise.run->ended = true;
    }
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle awaiting) noexcept {
    promise_type& promise = child._handle.promise();
    promise.run = awaiting.promise().run;
    promise.parent = awaiting;
    promise.run->resumePoint = child._handle;
    return child._handle;
}

void WaitAwaiter::await_suspend(Routine::Handle waiting) const noexcept {
    RoutineRun& run = *waiting.promise().run;
    run.scheduler->Park(run, waiting, kind, seconds);
}

}  // namespace platform
