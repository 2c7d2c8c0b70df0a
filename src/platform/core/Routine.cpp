#include "platform/core/Routine.h"

#include <array>
#include <exception>
#include <new>

#include "platform/core/RoutineScheduler.h"

namespace platform {

namespace {

// Frames are kept in classes of 64 bytes up to 4 KiB; a larger frame is allocated and freed as is.
constexpr std::size_t FrameGrain = 64;
constexpr std::size_t FrameClasses = 64;

struct FreeFrame {
    FreeFrame* next;
};

// The heads of this thread's free lists by size class. Trivial, so never destroyed: a frame freed
// late in the thread's exit still finds its list. Each list only grows to the most frames of its
// class alive at once.
thread_local std::array<FreeFrame*, FrameClasses> freeFrames{};

std::size_t FrameClass(std::size_t size) {
    return (size + FrameGrain - 1) / FrameGrain;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t frameClass = FrameClass(size);
    if (frameClass >= FrameClasses) {
        return ::operator new(size);
    }
    if (FreeFrame* frame = freeFrames[frameClass]) {
        freeFrames[frameClass] = frame->next;
        return frame;
    }
    return ::operator new(frameClass * FrameGrain);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t frameClass = FrameClass(size);
    if (frameClass >= FrameClasses) {
        ::operator delete(frame);
        return;
    }
    freeFrames[frameClass] = new (frame) FreeFrame{freeFrames[frameClass]};
}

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
