#pragma once

#include <memory>

#include "flow/CustomCoroutine.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Routine.h"
#include "platform/data/TypeRegistry.h"

namespace game {

// Switches its own object off a set time after it was enabled (automatic start) or after it was
// told to (StartDeactivating). A new start during the countdown begins it anew.
class TemporaryObject : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<TemporaryObject>& type);

    bool Counting() const { return _timer != nullptr && _timer->IsProcessing(); }

    // Starts the countdown of a component without automatic start; ignored by one with it, and by
    // one whose object has never been active (a routine cannot run there).
    void StartDeactivating();

    void OnCreate() override;
    void OnEnabled() override;

private:
    platform::Routine Timer();

    bool _automaticStart = true;
    float _lifetime = 3.0f;  // seconds of scaled time from the start of the countdown to deactivation
    std::unique_ptr<CustomCoroutine<>> _timer;
};

}  // namespace game
