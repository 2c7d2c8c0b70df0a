/*
 * Checks Lerp on colors through a table of endpoints, parameters and expected blends, compared
 * channel by channel, alpha included.
 */
#include "platform/math/Color.h"

#include <vector>

#include <gtest/gtest.h>

namespace platform {
namespace {

// EXPECT_FLOAT_EQ allows a few units of rounding, which blended channels may need.
void ExpectColor(const Color& actual, const Color& expected) {
    EXPECT_FLOAT_EQ(actual.r, expected.r);
    EXPECT_FLOAT_EQ(actual.g, expected.g);
    EXPECT_FLOAT_EQ(actual.b, expected.b);
    EXPECT_FLOAT_EQ(actual.a, expected.a);
}

TEST(ColorLerp, BlendsEveryChannelWithTheParameterClamped) {
    struct Case {
        Color a;
        Color b;
        float t;
        Color expected;
    };
    // Its four channels all differ, so a swapped channel shows up. Halfway to clear, alpha 0.8
    // becomes 0.4; t of -1 and 2 return the endpoints.
    const Color orange{1.0f, 0.5f, 0.0f, 0.8f};
    const std::vector<Case> cases = {
        {Color::Black(), Color::White(), 0.25f, {0.25f, 0.25f, 0.25f, 1.0f}},
        {Color::Clear(), Color::White(), 0.5f, {0.5f, 0.5f, 0.5f, 0.5f}},
        {orange, Color::Clear(), 0.5f, {0.5f, 0.25f, 0.0f, 0.4f}},
        {Color::Black(), orange, -1.0f, Color::Black()},
        {Color::Black(), orange, 2.0f, orange},
        {orange, Color::Black(), 0.0f, orange},
        {orange, Color::Black(), 1.0f, Color::Black()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        ExpectColor(Lerp(c.a, c.b, c.t), c.expected);
    }
}

}  // namespace
}  // namespace platform
