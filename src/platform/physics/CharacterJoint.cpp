/*
 * Reflects the joint's settings and translates them into the frame and the limits, in radians, of
 * a cone twist. The two results belong together: the twist limit is about the frame's x axis, the
 * first swing limit about z and the second about y.
 */
#include "platform/physics/CharacterJoint.h"

#include <cmath>

#include "platform/physics/RigidBody.h"

namespace platform {

void CharacterJoint::Reflect(TypeBuilder<CharacterJoint>& type) {
    ReflectJoint(type);
    type.Field("_swingAxis", &CharacterJoint::_swingAxis)
        .Field("_lowTwistLimit", &CharacterJoint::_lowTwistLimit, NumberRange::Between(-180.0, 180.0))
        .Field("_highTwistLimit", &CharacterJoint::_highTwistLimit, NumberRange::Between(-180.0, 180.0))
        .Field("_swing1Limit", &CharacterJoint::_swing1Limit)
        .Field("_swing2Limit", &CharacterJoint::_swing2Limit)
        .Field("_enableProjection", &CharacterJoint::_enableProjection)
        .Field("_projectionDistance", &CharacterJoint::_projectionDistance)
        .Rule("the low twist limit lies not above the high one",
              [](const CharacterJoint& joint) { return joint._lowTwistLimit <= joint._highTwistLimit; })
        .Property("holding", &CharacterJoint::IsHolding);
}

physics::Pose CharacterJoint::FrameInObject() const {
    // Bullet's cone twist turns about x (twist), then z (first swing) and y (second swing).
    const Vec3 twist = UnitAxis();
    return FrameAt(twist, SquareTo(twist, _swingAxis));
}

physics::JointLimits CharacterJoint::Limits() const {
    physics::JointLimits limits;
    limits.kind = physics::JointLimits::Kind::ConeTwist;
    // The cone twist limits the twist symmetrically: about the middle of the authored range.
    limits.twistCentre = glm::radians(0.5f * (_lowTwistLimit + _highTwistLimit));
    // The default limits of -20 and 70 degrees give a centre of 25 and a half range of 45. A low
    // limit above the high one would make this negative, which the rule in Reflect rules out.
    limits.twist = glm::radians(0.5f * (_highTwistLimit - _lowTwistLimit));
    // A negative swing limit counts the same as its positive value.
    limits.swing1 = glm::radians(std::abs(_swing1Limit));
    limits.swing2 = glm::radians(std::abs(_swing2Limit));
    if (_enableProjection) {
        limits.projectionDistance = _projectionDistance;
    }
    return limits;
}

}  // namespace platform
