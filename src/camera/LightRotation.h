#pragma once

#include <memory>

#include "flow/CustomCoroutine.h"
#include "platform/core/Behaviour.h"
#include "platform/core/EventConnection.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Math.h"

namespace game {

// Holds the scene's light at an authored orientation and, at the player's first tap, turns it
// smoothly to another, easing out.
class LightRotation : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<LightRotation>& type);

    // The light listens for the first tap from its start on, and only while enabled: disabling ends
    // the connection and enabling again after the start renews it, so each tap is heard once.
    void OnStart() override;
    void OnEnabled() override;
    void OnDisabled() override;

    platform::Routine Rotation();

private:
    void ListenForFirstTap();
    void StartRotation();

    platform::Vec3 _startRotation{50.0f, -30.0f, 0.0f};  // Euler degrees, world orientation at start
    platform::Vec3 _finalRotation{50.0f, 150.0f, 0.0f};  // Euler degrees, reached after the first tap
    float _rotationSpeed = 1.0f;  // fraction per second of scaled time the orientation closes
    std::unique_ptr<CustomCoroutine<>> _rotater;
    platform::EventConnection _firstTap;
};

}  // namespace game
