#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/EventConnection.h"

namespace platform {

template <class Signature>
class Event;

// An ordered multicast list of callbacks.
//
// - Subscribe(object, &Class::Method) or Subscribe(callable) adds an entry at the end and returns
//   the EventConnection that owns it. Each call adds its own entry: the same method subscribed
//   twice is called twice, and each connection removes only its own entry.
// - An entry stays until its connection ends (destroyed, assigned over, or Disconnect). A component
//   that listens keeps the connection as a field, so it is never called after it is destroyed. The
//   event may be destroyed before its connections; they then end without effect.
// - Raise calls a snapshot of the list, in order. A listener, while being called, may subscribe
//   anyone, end any connection (its own included) and raise this or another event; changes to the
//   list apply from the next raise, so an entry ended during a raise is still called by that raise
//   if it comes later in the snapshot. Subscribers must therefore not be destroyed from inside a
//   raise of an event they listen to (components are destroyed only at scene unload, between frames).
// - Raising an empty list does nothing. For a signature with a result, Raise returns the last
//   subscriber's result, or a value-initialised result (an empty pointer) when there is no subscriber.
//
// The snapshot is shared, not copied: raising allocates nothing; subscribing and disconnecting copy
// the list.
template <class Result, class... Args>
class Event<Result(Args...)> {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    template <class Object, class Class>
    requires std::is_base_of_v<Class, Object> EventConnection Subscribe(Object* object,
                                                                        Result (Class::*method)(Args...)) {
        Class* target = object;
        return Add([target, method](Args... args) -> Result {
            return (target->*method)(std::forward<Args>(args)...);
        });
    }

    template <class Callable>
    requires std::is_invocable_r_v<Result, Callable&, Args...> EventConnection
    Subscribe(Callable&& callable) {
        return Add(std::function<Result(Args...)>(std::forward<Callable>(callable)));
    }

    Result Raise(Args... args) const {
        const std::shared_ptr<const List> snapshot = _subscribers ? _subscribers->entries : nullptr;
        if constexpr (std::is_void_v<Result>) {
            if (snapshot) {
                for (const Entry& entry : *snapshot) {
                    entry.call(args...);
                }
            }
        } else {
            Result result{};
            if (snapshot) {
                for (const Entry& entry : *snapshot) {
                    result = entry.call(args...);
                }
            }
            return result;
        }
    }

    bool HasSubscribers() const { return SubscriberCount() != 0; }
    std::size_t SubscriberCount() const {
        return _subscribers && _subscribers->entries ? _subscribers->entries->size() : 0;
    }

private:
    struct Entry {
        std::uint64_t id;
        std::function<Result(Args...)> call;
    };
    using List = std::vector<Entry>;

    // Owned by the event alone; connections hold it weakly. Each change replaces `entries`, so a
    // raise in progress keeps the list it began with.
    class Subscribers final : public EventConnection::Source {
    public:
        std::shared_ptr<const List> entries;
        std::uint64_t lastId = 0;

        void Disconnect(std::uint64_t id) override {
            if (!entries) {
                return;
            }
            for (auto it = entries->begin(); it != entries->end(); ++it) {
                if (it->id == id) {
                    auto next = std::make_shared<List>(*entries);
                    next->erase(next->begin() + (it - entries->begin()));
                    entries = std::move(next);
                    return;
                }
            }
        }
    };

    EventConnection Add(std::function<Result(Args...)> call) {
        if (!_subscribers) {
            _subscribers = std::make_shared<Subscribers>();
        }
        auto next =
            _subscribers->entries ? std::make_shared<List>(*_subscribers->entries) : std::make_shared<List>();
        const std::uint64_t id = ++_subscribers->lastId;
        next->push_back(Entry{id, std::move(call)});
        _subscribers->entries = std::move(next);
        return EventConnection(std::weak_ptr<EventConnection::Source>(_subscribers), id);
    }

    std::shared_ptr<Subscribers> _subscribers;
};

}  // namespace platform
