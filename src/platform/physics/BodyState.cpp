/*
 * Reads a body's pose back from Bullet and wakes the body, on condition that Bullet is what moves
 * it.
 */
#include "platform/physics/BodyState.h"

#include <btBulletDynamicsCommon.h>

#include "platform/core/SceneObject.h"
#include "platform/physics/ColliderState.h"
#include "platform/physics/RigidBody.h"

namespace platform::physics {

BodyState::BodyState(RigidBody& owner)
    : owner(owner), object(owner.Object()), transform(owner.GetTransform()) {
    proxy.role = PhysicsProxy::Role::Body;
}

// Defined here because the header only forward-declares the Bullet types that the record owns.
BodyState::~BodyState() = default;

Pose BodyState::BulletPose() const {
    return FromBullet(body->getWorldTransform());
}

bool BodyState::IsMoving() const {
    return inWorld && !kinematic;
}

// Does nothing for a kinematic body or one out of the world.
void BodyState::Wake() {
    if (IsMoving()) {
        body->activate(true);
    }
}

}  // namespace platform::physics
