/*
 * Runs a countdown that ends by deactivating its own object, begun on enabling or on request as
 * _automaticStart decides.
 */
#include "weapons/TemporaryObject.h"

namespace game {

void TemporaryObject::Reflect(platform::TypeBuilder<TemporaryObject>& type) {
    type.Field("_automaticStart", &TemporaryObject::_automaticStart)
        .Field("_lifetime", &TemporaryObject::_lifetime)
        .Property("Counting", &TemporaryObject::Counting);
}

void TemporaryObject::OnCreate() {
    // OnEnabled starts this handle without a null test, so it has to exist before the first
    // enabling.
    _timer = std::make_unique<CustomCoroutine<>>(*this, &TemporaryObject::Timer, "Timer");
}

void TemporaryObject::OnEnabled() {
    if (_automaticStart) {
        _timer->Start();
    }
}

void TemporaryObject::StartDeactivating() {
    if (!_automaticStart && _timer != nullptr) {
        _timer->Start();
    }
}

platform::Routine TemporaryObject::Timer() {
    co_await platform::Seconds(_lifetime);
    Object().SetActive(false);
}

}  // namespace game
