#pragma once

#include "platform/physics/Joint.h"

namespace testing_support {

// The turn of a bone from its rest pose about its joint's axis (the twist, degrees, in (-180, 180]),
// and what is left of the turn besides it (the swing, degrees). Skeleton bones rest unturned in their
// parents, so the local rotation is the joint's turn.
struct Bend {
    float twist = 0.0f;
    float swing = 0.0f;
};

Bend Measure(const platform::Joint& joint);

}  // namespace testing_support
