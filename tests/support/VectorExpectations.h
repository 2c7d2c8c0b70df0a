#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/math/Math.h"

namespace testing_support {

// Each axis of `actual` within `tolerance` of `expected`; `what` names the value in a failure.
inline void ExpectNear(platform::Vec3 actual, platform::Vec3 expected, float tolerance = 1e-5f,
                       const std::string& what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

}  // namespace testing_support
