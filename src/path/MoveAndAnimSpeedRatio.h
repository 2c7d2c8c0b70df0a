#pragma once

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"

namespace game {

// Converts a movement speed into the playback rate of the run animation, so that the feet and the
// weapon's sway keep pace with the ground the hero covers.
class MoveAndAnimSpeedRatio : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<MoveAndAnimSpeedRatio>& type);

    // currentMovementSpeed in world units per second; the result scales the clip's authored rate.
    float AnimationSpeed(float currentMovementSpeed) const;

private:
    float _movementSpeedRatio = 1.0f;    // world units per second at which the run plays at its default rate
    float _defaultMoveAnimSpeed = 1.0f;  // playback rate at that speed
};

}  // namespace game
