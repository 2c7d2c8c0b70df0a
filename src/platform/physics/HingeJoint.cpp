/*
 * Describes a hinge to the physics layer as a joint frame whose z is the turning axis, together
 * with a pair of angle limits in radians.
 */
#include "platform/physics/HingeJoint.h"

#include "platform/physics/RigidBody.h"

namespace platform {

void HingeJoint::Reflect(TypeBuilder<HingeJoint>& type) {
    ReflectJoint(type);
    type.Field("_useLimits", &HingeJoint::_useLimits)
        .Field("_lowLimit", &HingeJoint::_lowLimit, NumberRange::Between(-180.0, 180.0))
        .Field("_highLimit", &HingeJoint::_highLimit, NumberRange::Between(-180.0, 180.0))
        .Rule("the low limit lies not above the high one",
              [](const HingeJoint& joint) { return joint._lowLimit <= joint._highLimit; })
        .Property("holding", &HingeJoint::IsHolding);
}

physics::Pose HingeJoint::FrameInObject() const {
    // Bullet's hinge turns about the frame's z.
    const Vec3 hinge = UnitAxis();
    return FrameAt(SquareTo(hinge, math::Right), hinge);
}

physics::JointLimits HingeJoint::Limits() const {
    physics::JointLimits limits;
    limits.kind = physics::JointLimits::Kind::Hinge;
    limits.limited = _useLimits;
    // The fields hold degrees: the default low limit of -90 becomes about -1.571. Both limits are
    // filled in even when `_useLimits` is off, and `limited` carries that choice.
    limits.low = glm::radians(_lowLimit);
    limits.high = glm::radians(_highLimit);
    return limits;
}

}  // namespace platform
