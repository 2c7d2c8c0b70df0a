#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/ServiceMembership.h"
#include "platform/data/TypeRegistry.h"
#include "platform/physics/PhysicsMath.h"

namespace platform {

class PhysicsWorld;
class RigidBody;

namespace physics {
struct JointState;
}  // namespace physics

// A ball-and-socket joint with limits, between the rigid body on its own object and
// `_connectedBody` (the world when empty), as ragdolls use. The joint's frame sits at `_anchor` in
// the object's local space, x along the twist axis `_axis`, z along the swing axis `_swingAxis`, y
// square to both. The own object's turn from its rest pose, relative to the connected body, reads as
// a twist about x, then a swing about the turned y, then one about the turned z (Euler angles in that
// order, degrees): the twist keeps between `_lowTwistLimit` and `_highTwistLimit`, the swing about
// the swing axis within ±`_swing1Limit`, the other within ±`_swing2Limit`. The pose of the two
// objects when the joint joins the world (at load, for an authored skeleton) is its rest pose.
//
// With projection on, a joint stretched by more than `_projectionDistance` (world units) is pulled
// back together after the step, so that a ragdoll thrown hard never comes apart.
class CharacterJoint : public Behaviour {
public:
    static void Reflect(TypeBuilder<CharacterJoint>& type);

    CharacterJoint();
    ~CharacterJoint() override;

    RigidBody* ConnectedBody() const { return _connectedBody; }
    RigidBody* OwnBody() const;
    Vec3 Anchor() const { return _anchor; }
    Vec3 Axis() const { return _axis; }
    Vec3 SwingAxis() const { return _swingAxis; }
    float LowTwistLimit() const { return _lowTwistLimit; }
    float HighTwistLimit() const { return _highTwistLimit; }
    float Swing1Limit() const { return _swing1Limit; }
    float Swing2Limit() const { return _swing2Limit; }
    bool EnableProjection() const { return _enableProjection; }
    void SetEnableProjection(bool enable) { _enableProjection = enable; }
    float ProjectionDistance() const { return _projectionDistance; }
    // Whether the joint holds its bodies now: both in the world and at least one of them dynamic.
    bool IsHolding() const;
    // The joint frame in the own object's frame: x along the twist axis, z along the swing axis.
    physics::Pose FrameInObject() const;

    void OnEnabled() override;
    void OnDisabled() override;

private:
    RigidBody* _connectedBody = nullptr;
    Vec3 _anchor{0.0f};
    Vec3 _axis{1.0f, 0.0f, 0.0f};
    Vec3 _swingAxis{0.0f, 1.0f, 0.0f};
    float _lowTwistLimit = -20.0f;
    float _highTwistLimit = 70.0f;
    float _swing1Limit = 40.0f;
    float _swing2Limit = 40.0f;
    bool _enableProjection = false;
    float _projectionDistance = 0.1f;

    ServiceMembership<PhysicsWorld, CharacterJoint> _physics;
    physics::JointState* _state = nullptr;  // the world's record of this joint, from its first join
    mutable RigidBody* _ownBody = nullptr;
};

}  // namespace platform
