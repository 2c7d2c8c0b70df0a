#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Routine.h"

namespace game {

// A handle on one routine of an owner component: at most one run of it is in progress, started,
// restarted and stopped through the handle, while the run stays hosted by the owner. A handle can
// be given to another component, which starts it at the right moment.
class CustomCoroutineBase {
public:
    CustomCoroutineBase(const CustomCoroutineBase&) = delete;
    CustomCoroutineBase& operator=(const CustomCoroutineBase&) = delete;
    virtual ~CustomCoroutineBase() = default;

    // True exactly while a run that this handle started has neither ended by itself nor been stopped.
    bool IsProcessing() const { return !_coroutine.IsEmpty(); }
    // Ends the run in progress, if any, without raising Finished.
    void Stop();

    // Finished is raised after a run has ended by itself; each form keeps its own subscribers. The
    // callback is heard until the returned connection ends.
    virtual platform::EventConnection SubscribeFinished(std::function<void()> callback) = 0;

    platform::Behaviour& Owner() const { return *_owner; }
    const std::string& Name() const { return _name; }

protected:
    CustomCoroutineBase(platform::Behaviour& owner, std::string name)
        : _owner(&owner), _name(std::move(name)) {}

    // Each run gets a ticket; only the newest run may mark the handle idle.
    std::uint64_t NextTicket() { return ++_ticket; }
    void Begin(std::uint64_t ticket, platform::Routine wrapper);
    // The wrapper's second step: the handle is idle before Finished is raised. False when a newer
    // run has taken the handle over, so this one must not announce anything.
    bool MarkEnded(std::uint64_t ticket);
    void TraceMoment(const char* what) const;

private:
    platform::Behaviour* _owner;
    std::string _name;  // the routine's name, for the trace
    platform::RoutineHandle _coroutine;
    std::uint64_t _ticket = 0;
};

// The form whose routine takes `Args` (zero to four of them). Each Start calls the factory anew,
// so every run begins its inner routine at its first step; Start stores the arguments by value in
// the run's wrapper until it hands them to the factory.
template <class... Args>
class CustomCoroutine final : public CustomCoroutineBase {
    static_assert(sizeof...(Args) <= 4, "a routine handle passes at most four arguments");

public:
    using Factory = std::function<platform::Routine(Args...)>;

    CustomCoroutine(platform::Behaviour& owner, Factory routine, std::string name)
        : CustomCoroutineBase(owner, std::move(name)), _routine(std::move(routine)) {}

    // The usual case: a routine method of the owner, bound to the owner.
    template <class Owner>
    CustomCoroutine(Owner& owner, platform::Routine (Owner::*method)(Args...), std::string name)
        : CustomCoroutine(
              owner, [&owner, method](Args... args) { return (owner.*method)(std::move(args)...); },
              std::move(name)) {}

    platform::Event<void()> Finished;

    void Start(Args... args) {
        Stop();
        const std::uint64_t ticket = NextTicket();
        Begin(ticket, Process(ticket, std::move(args)...));
    }

    platform::EventConnection SubscribeFinished(std::function<void()> callback) override {
        return Finished.Subscribe(std::move(callback));
    }

private:
    platform::Routine Process(std::uint64_t ticket, Args... args) {
        co_await _routine(std::move(args)...);
        if (MarkEnded(ticket)) {
            Finished.Raise();
        }
    }

    Factory _routine;
};

}  // namespace game
