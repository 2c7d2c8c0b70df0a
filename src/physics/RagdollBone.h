#pragma once

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Math.h"

namespace platform {
class RigidBody;
}

namespace game {

// One bone of a character's physical skeleton: kinematic while the character lives and follows
// its animation, dynamic once its ragdoll is switched on.
class RagdollBone : public platform::Behaviour {
public:
    // The rigid body of the bone's own object, looked up on first use and kept; null without one.
    platform::RigidBody* ThisRigidbody();

    // true: the body follows its transform (kinematic); false: physics moves it.
    void IgnorePhysics(bool value);
    // An impulse of direction × power on the bone's body.
    void PushBone(float power, platform::Vec3 direction);

private:
    platform::RigidBody* _rigidbody = nullptr;
};

}  // namespace game
