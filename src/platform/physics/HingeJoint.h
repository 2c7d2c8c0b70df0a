#pragma once

#include "platform/physics/Joint.h"

namespace platform {

// A hinge, as ragdolls use at knees and elbows: the rigid body on its own object keeps its anchor
// `_anchor` (local) on `_connectedBody` (the world when empty) and turns about `_axis` (local) alone.
// With `_useLimits`, the own object's turn from its rest pose about the axis, relative to the
// connected body (right-handed, degrees), keeps between `_lowLimit` and `_highLimit`; without, it
// turns freely.
class HingeJoint : public Joint {
public:
    static void Reflect(TypeBuilder<HingeJoint>& type);

    bool UseLimits() const { return _useLimits; }
    float LowLimit() const { return _lowLimit; }
    float HighLimit() const { return _highLimit; }
    // The joint frame in the own object's frame: z along the hinge axis.
    physics::Pose FrameInObject() const override;
    physics::JointLimits Limits() const override;

private:
    bool _useLimits = false;
    float _lowLimit = -90.0f;
    float _highLimit = 90.0f;
};

}  // namespace platform
