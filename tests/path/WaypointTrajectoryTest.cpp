/*
 * Checks the list of points a waypoint computes towards its next one, for direct, curved and
 * jumping segments. Segment writes a scene with A at the origin and B at the wanted place, loads
 * it and runs a frame, after which the path is ready to read. Jumps are compared with the
 * ballistic formula and with the limits on the launch angle, including targets that no arc can
 * reach. Curves are checked together with the reserve of control-point objects, which are moved,
 * shown or hidden as the polygon needs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "path/Waypoint.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"
#include "support/VectorExpectations.h"

namespace {

using testing_support::ExpectNear;

// Within a hundredth of a unit in each axis.
constexpr float PathTolerance = 0.01f;

using game::Waypoint;
using platform::Vec3;

// Writes the vector as a JSON array. std::to_string keeps six decimals, so finer coordinates would
// be rounded and the exact comparisons with the target would fail.
std::string Vector(Vec3 v) {
    return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

// One NaN or infinite coordinate is enough to fail, and std::isfinite is false for both.
void ExpectAllFinite(const std::vector<game::Subpoint>& path) {
    for (const game::Subpoint& point : path) {
        EXPECT_TRUE(std::isfinite(point.Position().x) && std::isfinite(point.Position().y) &&
                    std::isfinite(point.Position().z));
    }
}

// A segment from the origin (the waypoint "A") to "B" at `next`, computed at start.
class WaypointTrajectoryTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;
    platform::Scene* scene = nullptr;

    // The extra text is pasted in as it stands: `fields` has to begin with a comma, because it
    // follows an entry, and `others` has to end with one, because A comes after it. The scene owns
    // the returned waypoint.
    Waypoint& Segment(Vec3 next, const std::string& fields, const std::string& others = "") {
        const auto file = world.folder.Write(
            "segment.json", R"({"objects": [)" + others + R"({"name": "A", "id": "a", "components": [
                {"type": "Waypoint", "_nextWaypoint": "#b")" +
                                fields + R"(}]},
              {"name": "B", "id": "b", "position": )" +
                                Vector(next) + R"(, "components": [{"type": "Waypoint"}]}]})");
        platform::LoadErrors errors;
        // An ASSERT cannot be used here, since it returns without a value and this method returns
        // a reference.
        EXPECT_TRUE(world.engine->Scenes().LoadFileNow(file, errors)) << errors.Format();
        world.Frames(1);
        scene = world.engine->Scenes().ActiveScene();
        return *scene->Find("A")->GetComponent<Waypoint>();
    }
    // Needs a prior call of Segment, which sets `scene`.
    bool Active(const char* name) const { return scene->Find(name)->ActiveSelf(); }
};

TEST_F(WaypointTrajectoryTest, AJumpOfTenUnitsAtFortyFiveDegreesLandsOnTheTargetWithElevenPoints) {
    const Waypoint& a = Segment({0, 0, 10}, R"(, "_trajectory": "JumpCurve", "_jumpAngle": 45)");
    const auto& path = a.PathToNext();
    ASSERT_EQ(path.size(), 11u);
    // On level ground the squared speed is gravity times distance over sin(2 * angle): 19.62 * 10
    // / 1 = 196.2, whose root is 14.007.
    EXPECT_NEAR(a.JumpVelocity(), 14.007f, 0.001f);
    EXPECT_EQ(a.JumpAngle(), 45.0f);
    // Launched at (0, 9.905, 9.905) under twice the world's gravity, sampled every 0.1 s.
    for (int k = 0; k < 10; ++k) {
        const float t = 0.1f * static_cast<float>(k);
        // The factor 9.81 is half of the doubled gravity. At k = 5, t is 0.5 and the point is (0,
        // 2.5, 4.95), close to the top of the arc.
        ExpectNear(path[k].Position(), {0.0f, 9.905f * t - 9.81f * t * t, 9.905f * t}, PathTolerance,
                   "sample " + std::to_string(k));
    }
    // Compared exactly, because the last point is the target itself and not a sample of the arc.
    EXPECT_EQ(path.back().Position(), Vec3(0, 0, 10));
}

// The launch angle is kept between the line to the target (5 degrees above it for a higher target)
// and 85 degrees, unless the line itself is steeper.
struct ClampCase {
    const char* name;
    Vec3 next;
    float authored;
    // The angle in degrees that JumpAngle() reports after the path is computed, not the authored
    // one.
    float clamped;
    bool arc = true;  // false: launched along the line to the target, the jump goes straight
};

class WaypointJumpAngleTest : public WaypointTrajectoryTest,
                              public ::testing::WithParamInterface<ClampCase> {};

TEST_P(WaypointJumpAngleTest, ClampsTheLaunchAngleAndStillLandsOnTheTarget) {
    const ClampCase& jump = GetParam();
    Waypoint& a =
        Segment(jump.next, R"(, "_trajectory": "JumpCurve", "_jumpAngle": )" + std::to_string(jump.authored));
    // For a target at (0, 10, 10) the line rises 45 degrees, so an authored 30 becomes 50. At (0,
    // 100, 10) the lower bound is 84.2894 + 5 = 89.2894, which is above 85 and wins. For a lower
    // target nothing is added to the line: -60 becomes -45.
    EXPECT_NEAR(a.JumpAngle(), jump.clamped, 1e-3f);
    ASSERT_GE(a.PathToNext().size(), 2u);
    EXPECT_EQ(a.PathToNext().front().Position(), Vec3(0, 0, 0));
    EXPECT_EQ(a.PathToNext().back().Position(), jump.next);
    // Launch speed and point count have to agree: an arc has a speed and more than two points, a
    // straight jump has neither.
    EXPECT_EQ(a.JumpVelocity() > 0.0f, jump.arc);
    EXPECT_EQ(a.PathToNext().size() > 2, jump.arc);
    ExpectAllFinite(a.PathToNext());

    const auto points = a.PathToNext().size();
    // The clamped angle replaces the authored one, so this call starts from the clamped value: 50
    // must stay 50 and not rise again. The unchanged point count shows that the old path is
    // replaced, not added to.
    a.CalculateTrajectory();
    EXPECT_NEAR(a.JumpAngle(), jump.clamped, 1e-3f) << "a second computation keeps the clamped angle";
    EXPECT_EQ(a.PathToNext().size(), points);
}

// Elevations of the line: atan(10 / 10) = 45 degrees, atan(100 / 10) = 84.29 degrees.
INSTANTIATE_TEST_SUITE_P(
    Targets, WaypointJumpAngleTest,
    ::testing::Values(ClampCase{"LevelKeepsTheAngle", {0, 0, 10}, 30, 30},
                      ClampCase{"LevelRaisesANegativeAngleToZero", {0, 0, 10}, -20, 0, false},
                      ClampCase{"LevelLowersASteepAngleTo85", {0, 0, 10}, 89, 85},
                      ClampCase{"AboveRaisesTheAngleFiveDegreesAboveTheLine", {0, 10, 10}, 30, 50},
                      ClampCase{"AboveKeepsASteeperAngle", {0, 10, 10}, 60, 60},
                      ClampCase{"AboveLowersTo85", {0, 10, 10}, 88, 85},
                      ClampCase{"BelowRaisesTheAngleToTheLine", {0, -10, 10}, -60, -45, false},
                      ClampCase{"BelowKeepsAnAngleAboveTheLine", {0, -10, 10}, 10, 10},
                      ClampCase{"ABoundAbove85Wins", {0, 100, 10}, 45, 89.2894f}),
    testing_support::CaseName());

TEST_F(WaypointTrajectoryTest, AnArcThatDoesNotReachTheTargetInFiftySamplesStepsStraightToIt) {
    const Waypoint& a = Segment(
        {0, 0, 10}, R"(, "_trajectory": "JumpCurve", "_jumpAngle": 45, "_trajectoryTimeStep": 0.001)");
    // Fifty samples at 0.001 s reach t = 0.049, where the hero is about 0.49 units along. The
    // target follows as point 51, a single straight step of some 9.5 units.
    ASSERT_EQ(a.PathToNext().size(), 51u);
    ExpectNear(a.PathToNext()[49].Position(),
               {0.0f, 0.049f * 9.905f - 9.81f * 0.049f * 0.049f, 0.049f * 9.905f}, PathTolerance,
               "the last sample");
    EXPECT_EQ(a.PathToNext().back().Position(), Vec3(0, 0, 10));
}

// No arc joins these: the jump goes straight to the target instead, with no launch speed.
struct NoArcCase {
    const char* name;
    Vec3 next;
    float authored;
};

class WaypointJumpWithoutArcTest : public WaypointTrajectoryTest,
                                   public ::testing::WithParamInterface<NoArcCase> {};

// With no horizontal distance the usual launch formula has no usable answer, and a NaN from it
// would spread into each sampled position. Two points and a speed of zero show that the straight
// path was taken instead.
TEST_P(WaypointJumpWithoutArcTest, GoesStraightWithoutNaN) {
    const NoArcCase& jump = GetParam();
    const Waypoint& a =
        Segment(jump.next, R"(, "_trajectory": "JumpCurve", "_jumpAngle": )" + std::to_string(jump.authored));
    ASSERT_EQ(a.PathToNext().size(), 2u);
    EXPECT_EQ(a.PathToNext().front().Position(), Vec3(0, 0, 0));
    EXPECT_EQ(a.PathToNext().back().Position(), jump.next);
    EXPECT_EQ(a.JumpVelocity(), 0.0f);
    EXPECT_TRUE(std::isfinite(a.JumpAngle()));
}

// The three targets share A's x and z and differ in height alone. SamePlace still gives two
// points, both at the origin, so a path with a next waypoint keeps a start and an end.
INSTANTIATE_TEST_SUITE_P(Targets, WaypointJumpWithoutArcTest,
                         ::testing::Values(NoArcCase{"StraightAbove", {0, 10, 0}, 45},
                                           NoArcCase{"StraightBelow", {0, -10, 0}, 45},
                                           NoArcCase{"SamePlace", {0, 0, 0}, 45}),
                         testing_support::CaseName());

TEST_F(WaypointTrajectoryTest, AJumpAlongTheLineToALowerTargetStaysFinite) {
    const Waypoint& a = Segment({0, -10, 10}, R"(, "_trajectory": "JumpCurve", "_jumpAngle": -80)");
    // The angle is raised to the line itself. There the term distance * tan(angle) - height, a
    // divisor in the ballistic formula, is 10 * (-1) - (-10) = 0, so an unguarded computation
    // would not stay finite.
    EXPECT_NEAR(a.JumpAngle(), -45.0f, 1e-3f);
    ASSERT_GE(a.PathToNext().size(), 2u);
    ExpectAllFinite(a.PathToNext());
    EXPECT_EQ(a.PathToNext().back().Position(), Vec3(0, -10, 10));
}

// Meant for the `others` argument of Segment, hence the trailing comma. The objects have no
// position of their own, so a control point away from the origin was put there by the waypoint.
const char* const Reserve = R"(
    {"name": "P1", "id": "p1", "components": [{"type": "BezierPoint", "_waypoint": "#a"}]},
    {"name": "P2", "id": "p2", "components": [{"type": "BezierPoint", "_waypoint": "#a"}]},
    {"name": "P3", "id": "p3", "components": [{"type": "BezierPoint", "_waypoint": "#a"}]},
    {"name": "Plain", "id": "plain"},)";

TEST_F(WaypointTrajectoryTest, ADirectSegmentIsItsTwoEndsAndHidesTheControlPoints) {
    const Waypoint& a =
        Segment({3, 1, 4}, R"(, "_bezierPointsPool": ["#p1", "#p2", "#p3", "#plain"])", Reserve);
    ASSERT_EQ(a.PathToNext().size(), 2u);
    EXPECT_EQ(a.PathToNext()[0].Position(), Vec3(0, 0, 0));
    EXPECT_EQ(a.PathToNext()[1].Position(), Vec3(3, 1, 4));
    EXPECT_EQ(a.JumpVelocity(), 0.0f);
    // The reserve was loaded active, so its being hidden is the work of the waypoint, which needs
    // no control points for a direct segment.
    EXPECT_FALSE(Active("P1"));
    EXPECT_FALSE(Active("P3"));
    EXPECT_TRUE(Active("Plain")) << "an object without a control-point mark is not the waypoint's to hide";
}

TEST_F(WaypointTrajectoryTest, AnAuthoredPolygonOfTheRightSizeIsUsedUnchanged) {
    // The right size is the control-point count plus the two ends. The count is left at its
    // default of 2, so the four entries fit.
    const Waypoint& a = Segment({0, 0, 9},
                                R"(, "_trajectory": "BezierCurve", "_bezierPointsPool": ["#p1", "#p2", "#p3"],
                                   "_bezierPoints": ["#a", "#c1", "#c2", "#b"])",
                                std::string(Reserve) + R"({"name": "C1", "id": "c1", "position": [6, 0, 3]},
                                   {"name": "C2", "id": "c2", "position": [6, 0, 6]},)");
    const auto& path = a.PathToNext();
    // The default of 30 curve segments gives 31 points, so index 15 is t = 1/2. There x is (0 + 18
    // + 18 + 0) / 8 = 4.5 and z is (0 + 9 + 18 + 9) / 8 = 4.5.
    ASSERT_EQ(path.size(), 31u);
    EXPECT_EQ(path.front().Position(), Vec3(0, 0, 0));
    EXPECT_EQ(path.back().Position(), Vec3(0, 0, 9));
    // The cubic at t = 1/2: (P0 + 3 P1 + 3 P2 + P3) / 8.
    ExpectNear(path[15].Position(), {4.5f, 0.0f, 4.5f}, PathTolerance, "the middle of the curve");
    EXPECT_TRUE(Active("P1")) << "no reserve object changes state";
    EXPECT_TRUE(Active("P2"));
}

// Without a polygon of the right size, one is laid out on the straight line from the reserve, and
// the curve runs along that line at even speed.
struct RebuiltCase {
    const char* name;
    // Further JSON fields for A. Text that is not empty starts with a comma, as it is pasted after
    // the pool.
    const char* fields;
    std::vector<bool> reserveActive;  // P1, P2, P3 afterwards
};

class WaypointRebuiltPolygonTest : public WaypointTrajectoryTest,
                                   public ::testing::WithParamInterface<RebuiltCase> {};

TEST_P(WaypointRebuiltPolygonTest, RunsAlongTheStraightLineAtEvenSpeed) {
    const Waypoint& a = Segment({0, 3, 30},
                                std::string(R"(, "_trajectory": "BezierCurve",
        "_bezierPointsPool": ["#p1", "#p2", "#p3"])") +
                                    GetParam().fields,
                                Reserve);
    const auto& path = a.PathToNext();
    ASSERT_EQ(path.size(), 31u);
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Evenly spaced control points make the curve's position linear in t, so point i lies i/30
        // of the way: point 15 is at (0, 1.5, 15).
        const float f = static_cast<float>(i) / 30.0f;
        ExpectNear(path[i].Position(), {0.0f, 3.0f * f, 30.0f * f}, PathTolerance,
                   "point " + std::to_string(i));
    }
    const char* names[] = {"P1", "P2", "P3"};
    for (std::size_t i = 0; i < 3; ++i) {
        // The reserve is used in pool order: the first objects, up to the wanted count, are shown
        // and the rest are hidden.
        EXPECT_EQ(Active(names[i]), GetParam().reserveActive[i]) << names[i];
    }
}

// The polygon needs four entries, so two are too few. The one with a gap has four, but the null
// makes it unusable, and P3 ends up hidden although that polygon named it.
INSTANTIATE_TEST_SUITE_P(
    Polygons, WaypointRebuiltPolygonTest,
    ::testing::Values(
        RebuiltCase{"TwoControlPoints", "", {true, true, false}},
        RebuiltCase{"NoControlPoints", R"(, "_bezierPointsCount": 0)", {false, false, false}},
        RebuiltCase{"WrongSizedAuthoredPolygon", R"(, "_bezierPoints": ["#a", "#b"])", {true, true, false}},
        RebuiltCase{"AuthoredPolygonWithAGap",
                    R"(, "_bezierPoints": ["#a", null, "#p3", "#b"])",
                    {true, true, false}}),
    testing_support::CaseName());

TEST_F(WaypointTrajectoryTest, AReserveTooSmallForThePolygonLowersTheCurvesDegree) {
    const Waypoint& a = Segment({0, 3, 30}, R"(, "_trajectory": "BezierCurve", "_bezierPointsCount": 5,
        "_bezierPointsPool": ["#p1", "#p2", "#p3"])",
                                Reserve);
    // Five control points are wanted and the pool has three, so the whole pool is in use.
    EXPECT_TRUE(Active("P1") && Active("P2") && Active("P3"));
    // Control points at 1/6, 2/6 and 3/6 of the line, then the next waypoint: a quartic along the line.
    ExpectNear(scene->Find("P3")->GetTransform().Position(), {0, 1.5f, 15}, PathTolerance,
               "the last control point");
    const auto& path = a.PathToNext();
    ASSERT_EQ(path.size(), 31u);
    const float t = 0.5f;
    // The weights of a curve of degree four, whose first term drops out because A is the origin.
    // At t = 1/2 the sum is about 0.354, so the middle sample lies at z = 10.6 and not 15: the
    // spacing is still that of five points, which leaves a wide gap before the end.
    const float quartic = 4 * t * (1 - t) * (1 - t) * (1 - t) * (1.0f / 6) +
                          6 * t * t * (1 - t) * (1 - t) * (2.0f / 6) + 4 * t * t * t * (1 - t) * (3.0f / 6) +
                          t * t * t * t;
    ExpectNear(path[15].Position(), {0.0f, 3.0f * quartic, 30.0f * quartic}, PathTolerance,
               "the middle of the curve");
    EXPECT_EQ(path.back().Position(), Vec3(0, 3, 30));
}

TEST_F(WaypointTrajectoryTest, RebuiltControlPointsSitEvenlyOnTheLine) {
    Segment({0, 3, 30}, R"(, "_trajectory": "BezierCurve", "_bezierPointsPool": ["#p1", "#p2", "#p3"])",
            Reserve);
    // Two control points cut the line into three equal parts, so they sit at 1/3 and 2/3 of (0, 3,
    // 30).
    ExpectNear(scene->Find("P1")->GetTransform().Position(), {0, 1, 10}, PathTolerance,
               "the first control point");
    ExpectNear(scene->Find("P2")->GetTransform().Position(), {0, 2, 20}, PathTolerance,
               "the second control point");
}

TEST_F(WaypointTrajectoryTest, TheCurveSampleCountFollowsTheAuthoredSegments) {
    const Waypoint& a = Segment({0, 0, 10}, R"(, "_trajectory": "BezierCurve", "_bezierSegmentsCount": 4)");
    // Four segments have five ends. There is no pool here, so the curve has no control points and
    // runs straight, with sample 1 a quarter of the way along.
    ASSERT_EQ(a.PathToNext().size(), 5u);
    ExpectNear(a.PathToNext()[1].Position(), {0, 0, 2.5f}, PathTolerance, "the second sample");
}

TEST_F(WaypointTrajectoryTest, MovingTheNextWaypointAfterStartKeepsThePath) {
    const Waypoint& a = Segment({0, 0, 10}, R"(, "_trajectory": "JumpCurve", "_jumpAngle": 45)");
    scene->Find("B")->GetTransform().SetPosition({5, 0, 0});
    world.Frames(3);
    // A path computed again for the new target would end at (5, 0, 0), and its shorter flight of
    // about 0.71 s instead of 1.01 s would give fewer points.
    ASSERT_EQ(a.PathToNext().size(), 11u);
    EXPECT_EQ(a.PathToNext().back().Position(), Vec3(0, 0, 10));
}

}  // namespace
