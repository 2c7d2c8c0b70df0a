/*
 * Splits a joint's local rotation into a twist, found by projecting the quaternion's vector part
 * on the joint's axis, and the swing left when that twist is undone.
 */
#include "support/JointBend.h"

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/math/Math.h"

namespace testing_support {

Bend Measure(const platform::Joint& joint) {
    const platform::Quat turn = joint.GetTransform().LocalRotation();
    const platform::Vec3 axis = glm::normalize(joint.Axis());
    const float along = glm::dot(platform::Vec3(turn.x, turn.y, turn.z), axis);
    const platform::Quat twist = glm::normalize(platform::Quat(turn.w, axis * along));
    Bend bend;
    bend.twist = glm::degrees(2.0f * std::atan2(along, turn.w));
    // Doubling the half angle can pass half a turn: 135 degrees doubles to 270, which is the same
    // turn as -90.
    if (bend.twist > 180.0f) {
        bend.twist -= 360.0f;
    } else if (bend.twist < -180.0f) {
        bend.twist += 360.0f;
    }
    bend.swing = platform::math::Angle(turn * glm::conjugate(twist), platform::math::Identity());
    return bend;
}

}  // namespace testing_support
