#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// One subscription to an Event, owned by whoever listens. Ending the connection (destroying it,
// assigning another connection over it, or Disconnect) removes exactly the entry it was made for.
// The connection refers to the event's subscriber list weakly: when the event is destroyed first
// (a hub component unloaded before its listeners), ending the connection later does nothing.
// Move-only; a default-made or moved-from connection is connected to nothing.
class [[nodiscard]] EventConnection {
public:
    // The side of an event that its connections reach back to.
    class Source {
    public:
        // Removes the entry `id`; an id no longer present is ignored.
        virtual void Disconnect(std::uint64_t id) = 0;

    protected:
        ~Source() = default;
    };

    EventConnection() = default;
    EventConnection(std::weak_ptr<Source> source, std::uint64_t id);
    EventConnection(EventConnection&& other) noexcept;
    EventConnection& operator=(EventConnection&& other) noexcept;
    EventConnection(const EventConnection&) = delete;
    EventConnection& operator=(const EventConnection&) = delete;
    ~EventConnection();

    // Removes the entry now; later calls, and calls after the event is gone, do nothing.
    void Disconnect();
    // True while the entry is in its event's list.
    bool IsConnected() const;

private:
    std::weak_ptr<Source> _source;
    std::uint64_t _id = 0;
};

}  // namespace platform
