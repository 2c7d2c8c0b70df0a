#pragma once

#include "platform/math/Math.h"

namespace platform {

// A half-line in world space: what a camera makes of a screen point and what a ray cast follows.
// `direction` is a unit vector.
struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};

    // The point `distance` world units along the ray.
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace platform
