/*
 * Ties one event entry to the life of its owner: destruction, assignment and Disconnect all go
 * through Disconnect, which clears both fields so that a repeat finds nothing.
 */
#include "platform/core/EventConnection.h"

#include <utility>

namespace platform {

EventConnection::EventConnection(std::weak_ptr<Source> source, std::uint64_t id)
    : _source(std::move(source)), _id(id) {}

EventConnection::EventConnection(EventConnection&& other) noexcept
    : _source(std::move(other._source)), _id(std::exchange(other._id, 0)) {}

EventConnection& EventConnection::operator=(EventConnection&& other) noexcept {
    if (this != &other) {
        // The old entry must go before the fields are overwritten, or this connection could no
        // longer remove it.
        Disconnect();
        _source = std::move(other._source);
        _id = std::exchange(other._id, 0);
    }
    return *this;
}

EventConnection::~EventConnection() {
    Disconnect();
}

void EventConnection::Disconnect() {
    if (const std::shared_ptr<Source> source = _source.lock()) {
        source->Disconnect(_id);
    }
    _source.reset();
    _id = 0;
}

bool EventConnection::IsConnected() const {
    return !_source.expired();
}

}  // namespace platform
