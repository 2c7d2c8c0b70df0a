#pragma once

#include <limits>

namespace platform::physics {

// What a joint component asks of the physics world's constraint, in the joint's own frame (see
// Joint::FrameInObject). Angles in radians, distances in world units.
struct JointLimits {
    enum class Kind {
        // A ball and socket: a symmetric twist about x of ±`twist` around `twistCentre`, a swing about
        // z within ±`swing1` and about y within ±`swing2`.
        ConeTwist,
        // A single turn about z, between `low` and `high` when `limited`.
        Hinge,
    };

    Kind kind = Kind::ConeTwist;
    float twistCentre = 0.0f;
    float twist = 0.0f;
    float swing1 = 0.0f;
    float swing2 = 0.0f;
    bool limited = false;
    float low = 0.0f;
    float high = 0.0f;
    // A joint stretched further than this is pulled back together after the step.
    float projectionDistance = std::numeric_limits<float>::infinity();
};

}  // namespace platform::physics
