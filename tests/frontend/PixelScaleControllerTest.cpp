#include "frontend/PixelScaleController.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "support/CaseName.h"

namespace frontend {
namespace {

constexpr double Display = 1.0 / 60.0;
constexpr double Slow = 1.0 / 30.0;  // a page drawing every second display frame

struct Change {
    double time;  // s since the controller was made
    double scale;
};

// Feeds frames of `interval` for `seconds`, advancing `clock` (s); the changes of scale on the way.
std::vector<Change> Feed(PixelScaleController& controller, double interval, double seconds, double& clock) {
    std::vector<Change> changes;
    const double end = clock + seconds;
    while (clock < end) {
        clock += interval;
        if (controller.OnFrame(interval)) {
            changes.push_back({clock, controller.Scale()});
        }
    }
    return changes;
}

struct LadderCase {
    const char* name;
    double ceiling;
    std::vector<double> ladder;
};

class PixelScaleLadder : public testing::TestWithParam<LadderCase> {};

TEST_P(PixelScaleLadder, StepsByAQuarterFromTheCeilingToOnePixelAPoint) {
    const PixelScaleController controller(GetParam().ceiling, Display);
    EXPECT_EQ(controller.Ladder(), GetParam().ladder);
    EXPECT_EQ(controller.Scale(), GetParam().ladder.front());
}

INSTANTIATE_TEST_SUITE_P(
    Ceilings, PixelScaleLadder,
    testing::Values(LadderCase{"TwoPixelsAPoint", 2.0, {2.0, 1.75, 1.5, 1.25, 1.0}},
                    LadderCase{"OneAndAHalf", 1.5, {1.5, 1.25, 1.0}},
                    // 1.05 would be a step too small to see or to pay: the floor comes next.
                    LadderCase{"ARungCloseToTheFloorIsDropped", 1.3, {1.3, 1.0}},
                    LadderCase{"OnePixelAPoint", 1.0, {1.0}},
                    LadderCase{"BelowOneIsHeldAtOne", 0.75, {1.0}},
                    LadderCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), {1.0}}),
    testing_support::CaseName());

TEST(PixelScaleController, KeepsTheCeilingWhileTheFramesKeepUp) {
    PixelScaleController controller(2.0, Display);
    double clock = 0.0;
    EXPECT_TRUE(Feed(controller, Display, 60.0, clock).empty());
    // Frames not held to the display, faster than it, keep up as well.
    EXPECT_TRUE(Feed(controller, Display / 2.0, 30.0, clock).empty());
    EXPECT_EQ(controller.Scale(), 2.0);
}

TEST(PixelScaleController, StepsDownARungASecondToTheFloorAndStaysThere) {
    PixelScaleController controller(2.0, Display);
    double clock = 0.0;
    const std::vector<Change> changes = Feed(controller, Slow, 30.0, clock);
    ASSERT_EQ(changes.size(), 4u);
    const std::vector<double> expected{1.75, 1.5, 1.25, 1.0};
    double previous = 0.0;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].scale, expected[i]);
        // Two windows a step, each of half a second and at most one frame more.
        EXPECT_GE(changes[i].time - previous, 1.0 - 1e-9);
        EXPECT_LE(changes[i].time - previous, 1.0 + 2.0 * Slow + 1e-9);
        previous = changes[i].time;
    }
    EXPECT_EQ(controller.Scale(), 1.0);
}

TEST(PixelScaleController, OneSlowWindowOrOneLongHitchIsNoReasonToStepDown) {
    PixelScaleController controller(2.0, Display);
    double clock = 0.0;
    Feed(controller, Display, 2.0, clock);
    EXPECT_TRUE(Feed(controller, Slow, 0.5, clock).empty());
    Feed(controller, Display, 2.0, clock);
    // A scene load or a hidden tab: seconds in one frame.
    EXPECT_FALSE(controller.OnFrame(3.0));
    EXPECT_TRUE(Feed(controller, Display, 2.0, clock).empty());
    EXPECT_EQ(controller.Scale(), 2.0);
}

TEST(PixelScaleController, PacesJustUnderTheDisplaysRateAreSlowOnlyPastTheTolerance) {
    PixelScaleController jittering(2.0, Display);
    double clock = 0.0;
    EXPECT_TRUE(Feed(jittering, Display * 1.05, 10.0, clock).empty());
    PixelScaleController dropping(2.0, Display);
    clock = 0.0;
    EXPECT_FALSE(Feed(dropping, Display * 1.2, 10.0, clock).empty());
    // 55 frames a second, one frame in eleven dropped: for a second and a half it may be a passing
    // load, for two seconds it is a stutter that must not last.
    PixelScaleController stuttering(2.0, Display);
    clock = 0.0;
    EXPECT_TRUE(Feed(stuttering, Display * 1.09, 1.4, clock).empty());
    const std::vector<Change> down = Feed(stuttering, Display * 1.09, 1.0, clock);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].scale, 1.75);
}

TEST(PixelScaleController, ReturnsToARungItLeftForLackOfSpeedOnlyAfterItsLockout) {
    PixelScaleController controller(2.0, Display);
    double clock = 0.0;
    const std::vector<Change> down = Feed(controller, Slow, 1.1, clock);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(controller.Scale(), 1.75);
    // Several seconds that keep up are not enough while the rung above is locked out.
    EXPECT_TRUE(Feed(controller, Display, 8.0, clock).empty());
    const std::vector<Change> up = Feed(controller, Display, 6.0, clock);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].scale, 2.0);
    EXPECT_GE(up[0].time - down[0].time, 10.0);
    // Too slow there again: down, and this time the lockout is twice as long.
    const std::vector<Change> again = Feed(controller, Slow, 1.1, clock);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(Feed(controller, Display, 19.0, clock).empty());
    const std::vector<Change> later = Feed(controller, Display, 6.0, clock);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_GE(later[0].time - again[0].time, 20.0);
    EXPECT_EQ(controller.Scale(), 2.0);
}

TEST(PixelScaleController, ClimbsBackRungByRungWhenTheSlowPartEnds) {
    PixelScaleController controller(2.0, Display);
    double clock = 0.0;
    Feed(controller, Slow, 30.0, clock);
    ASSERT_EQ(controller.Scale(), 1.0);
    const std::vector<Change> up = Feed(controller, Display, 120.0, clock);
    ASSERT_EQ(up.size(), 4u);
    for (std::size_t i = 1; i < up.size(); ++i) {
        EXPECT_GT(up[i].scale, up[i - 1].scale);
        EXPECT_GE(up[i].time - up[i - 1].time, 4.0 - Display);
    }
    EXPECT_EQ(controller.Scale(), 2.0);
}

TEST(PixelScaleController, IgnoresIntervalsThatAreNoTime) {
    PixelScaleController controller(2.0, Display);
    const double nonsense[] = {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()};
    for (int repeat = 0; repeat < 200; ++repeat) {
        for (const double interval : nonsense) {
            EXPECT_FALSE(controller.OnFrame(interval));
        }
    }
    EXPECT_EQ(controller.Scale(), 2.0);
}

}  // namespace
}  // namespace frontend
