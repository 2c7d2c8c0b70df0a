#pragma once

#include "platform/physics/Joint.h"

namespace platform {

// A ball-and-socket joint with limits, between the rigid body on its own object and
// `_connectedBody` (the world when empty), as ragdolls use for every bone but knees and elbows (see
// HingeJoint). The joint's frame sits at `_anchor` in the object's local space, x along the twist
// axis `_axis`, z along the swing axis `_swingAxis`, y square to both. The own object's turn from its
// rest pose, relative to the connected body, splits into a twist about x and a swing that tilts x
// about an axis square to it (degrees): the twist keeps between `_lowTwistLimit` and
// `_highTwistLimit` (low not above high, both within ±180); the swing keeps within an elliptic cone,
// reaching ±`_swing1Limit` about the swing axis and ±`_swing2Limit` about y, and less far about the
// axes between. The pose of the two objects when the joint joins the world (at load, for an authored
// skeleton) is its rest pose.
//
// With projection on, a joint stretched by more than `_projectionDistance` (world units) is pulled
// back together after the step, so that a ragdoll thrown hard never comes apart.
class CharacterJoint : public Joint {
public:
    static void Reflect(TypeBuilder<CharacterJoint>& type);

    Vec3 SwingAxis() const { return _swingAxis; }
    float LowTwistLimit() const { return _lowTwistLimit; }
    float HighTwistLimit() const { return _highTwistLimit; }
    float Swing1Limit() const { return _swing1Limit; }
    float Swing2Limit() const { return _swing2Limit; }
    bool EnableProjection() const { return _enableProjection; }
    void SetEnableProjection(bool enable) { _enableProjection = enable; }
    float ProjectionDistance() const { return _projectionDistance; }
    // The joint frame in the own object's frame: x along the twist axis, z along the swing axis.
    physics::Pose FrameInObject() const override;
    physics::JointLimits Limits() const override;

private:
    Vec3 _swingAxis{0.0f, 1.0f, 0.0f};
    float _lowTwistLimit = -20.0f;
    float _highTwistLimit = 70.0f;
    float _swing1Limit = 40.0f;
    float _swing2Limit = 40.0f;
    bool _enableProjection = false;
    float _projectionDistance = 0.1f;
};

}  // namespace platform
