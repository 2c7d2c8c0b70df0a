#pragma once

#include <memory>

#include "platform/physics/PhysicsMath.h"

class btRigidBody;
class btTypedConstraint;

namespace platform {

class Joint;

namespace physics {

// What the physics world keeps of one joint, from its first join until the component is destroyed.
// Internal to the physics layer.
struct JointState {
    explicit JointState(Joint& owner);
    ~JointState();
    JointState(const JointState&) = delete;
    JointState& operator=(const JointState&) = delete;

    Joint& owner;
    bool joined = false;
    bool holding = false;
    bool restKnown = false;
    Pose restInConnected;  // the joint frame in the connected object's frame (or the world)
    // While holding: the Bullet constraint, and its anchor in each Bullet body's frame (the connected
    // one's, or the world's, first).
    std::unique_ptr<btTypedConstraint> constraint;
    Vec3 connectedAnchor{0.0f};
    Vec3 ownAnchor{0.0f};
    std::unique_ptr<btRigidBody> worldAnchor;  // the fixed partner of a joint to the world
};

}  // namespace physics
}  // namespace platform
