#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

template <class Signature>
class Event;

// An ordered multicast list of callbacks.
//
// - Subscribe(object, &Class::Method) adds (object, method) at the end; the same pair may be added
//   twice and is then called twice.
// - Subscribe(key, callable) adds a lambda under an explicit key, so that it can be removed.
// - Unsubscribe removes the last equal entry and does nothing when there is none.
// - Raise calls a snapshot of the list, in order: a listener may subscribe or unsubscribe anyone,
//   itself included, and the change applies from the next raise. Raising an empty list does nothing.
// - For a signature with a result, Raise returns the last subscriber's result, or a
//   value-initialised result (an empty pointer) when there is no subscriber.
//
// The snapshot is shared, not copied: raising allocates nothing; changing the list copies it.
template <class Result, class... Args>
class Event<Result(Args...)> {
public:
    template <class Object, class Class>
        requires std::is_base_of_v<Class, Object>
    void Subscribe(Object* object, Result (Class::*method)(Args...)) {
        Class* target = object;
        Add(Entry{Identity::Of(target, method), [target, method](Args... args) -> Result {
                      return (target->*method)(std::forward<Args>(args)...);
                  }});
    }

    template <class Object, class Class>
        requires std::is_base_of_v<Class, Object>
    void Unsubscribe(Object* object, Result (Class::*method)(Args...)) {
        Class* target = object;
        Remove(Identity::Of(target, method));
    }

    template <class Callable>
    void Subscribe(const void* key, Callable&& callable) {
        Add(Entry{Identity::OfKey(key), std::function<Result(Args...)>(std::forward<Callable>(callable))});
    }

    void Unsubscribe(const void* key) { Remove(Identity::OfKey(key)); }

    Result Raise(Args... args) const {
        const std::shared_ptr<const List> snapshot = _entries;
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

    bool HasSubscribers() const { return _entries && !_entries->empty(); }
    std::size_t SubscriberCount() const { return _entries ? _entries->size() : 0; }
    void Clear() { _entries.reset(); }

private:
    // Identifies an entry for removal: the object and the bytes of its member-function pointer, or
    // a caller's key.
    struct Identity {
        const void* object = nullptr;
        std::array<unsigned char, 2 * sizeof(void*)> method{};
        bool keyed = false;

        template <class Class, class Method>
        static Identity Of(const Class* object, Method method) {
            static_assert(sizeof(Method) <= 2 * sizeof(void*));
            Identity identity;
            identity.object = object;
            std::memcpy(identity.method.data(), &method, sizeof(Method));
            return identity;
        }
        static Identity OfKey(const void* key) {
            Identity identity;
            identity.object = key;
            identity.keyed = true;
            return identity;
        }
        bool operator==(const Identity&) const = default;
    };

    struct Entry {
        Identity identity;
        std::function<Result(Args...)> call;
    };
    using List = std::vector<Entry>;

    void Add(Entry entry) {
        auto next = _entries ? std::make_shared<List>(*_entries) : std::make_shared<List>();
        next->push_back(std::move(entry));
        _entries = std::move(next);
    }

    void Remove(const Identity& identity) {
        if (!_entries) {
            return;
        }
        for (auto it = _entries->rbegin(); it != _entries->rend(); ++it) {
            if (it->identity == identity) {
                auto next = std::make_shared<List>(*_entries);
                next->erase(next->begin() + (std::distance(it, _entries->rend()) - 1));
                _entries = std::move(next);
                return;
            }
        }
    }

    std::shared_ptr<const List> _entries;
};

}  // namespace platform
