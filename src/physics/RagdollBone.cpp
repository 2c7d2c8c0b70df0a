/*
 * Finds the bone's rigid body through one lookup shared by the kinematic switch and the push, so
 * both do nothing without a body and a failed lookup is tried again.
 */
#include "physics/RagdollBone.h"

#include "platform/physics/RigidBody.h"

namespace game {

platform::RigidBody* RagdollBone::ThisRigidbody() {
    if (_rigidbody == nullptr) {
        _rigidbody = Object().GetComponent<platform::RigidBody>();
    }
    return _rigidbody;
}

void RagdollBone::IgnorePhysics(bool value) {
    if (platform::RigidBody* body = ThisRigidbody()) {
        body->SetKinematic(value);
    }
}

void RagdollBone::PushBone(float power, platform::Vec3 direction) {
    if (platform::RigidBody* body = ThisRigidbody()) {
        body->AddForce(direction * power, platform::ForceMode::Impulse);
    }
}

}  // namespace game
