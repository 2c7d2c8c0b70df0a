/*
 * Blends two colours, alpha included.
 */
#include "platform/math/Color.h"

#include <algorithm>

namespace platform {

Color Lerp(const Color& a, const Color& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // With finite channels, t = 1 gives exactly b.
    return a * (1.0f - t) + b * t;
}

}  // namespace platform
