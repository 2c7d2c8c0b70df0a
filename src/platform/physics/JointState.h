#pragma once

#include <memory>

#include "platform/physics/PhysicsMath.h"

class btGeneric6DofSpring2Constraint;
class btRigidBody;

namespace platform {

class CharacterJoint;

namespace physics {

// What the physics world keeps of one character joint, from its first join until the component is
// destroyed. Internal to the physics layer.
struct JointState {
    explicit JointState(CharacterJoint& owner);
    ~JointState();
    JointState(const JointState&) = delete;
    JointState& operator=(const JointState&) = delete;

    CharacterJoint& owner;
    bool joined = false;
    bool holding = false;
    bool restKnown = false;
    Pose restInConnected;  // the joint frame in the connected object's frame (or the world)
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
    std::unique_ptr<btRigidBody> worldAnchor;  // the fixed partner of a joint to the world
};

}  // namespace physics
}  // namespace platform
