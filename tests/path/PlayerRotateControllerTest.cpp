/*
 * Checks how the hero's view turns toward a point and rolls toward a wall, one frame at a time.
 * Each test loads a short route, lets Load run one frame to set the frame time, and calls Rotate
 * or SelectWallSideAndTilt once with the fraction of the segment still to run. The result is
 * compared with the share of the turn that a single frame allows. The direction of motion reaches
 * the rotation through the movement controller on the same hero, so a test that depends on it
 * calls Move first.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "path/PlayerMovementController.h"
#include "path/PlayerRotateController.h"
#include "path/Waypoint.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"

namespace {

using game::PlayerRotateController;
using game::Waypoint;
using platform::Quat;
using platform::Vec3;
using platform::math::Angle;
using platform::math::FromEuler;
using platform::math::LookRotation;

// The expected angles are computed with this value, so it has to match the length of the frame
// that Load runs.
constexpr float FrameTime = 1.0f / 60.0f;

// A hero at the origin facing +z, with its locomotion and view rotation, beside the given objects.
class ViewRotationTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;
    platform::Scene* scene = nullptr;
    PlayerRotateController* rotation = nullptr;
    game::PlayerMovementController* movement = nullptr;

    // The objects are pasted in after the hero and "Special", which is present in every scene but
    // only matters to a waypoint that refers to it.
    void Load(const std::string& objects) {
        const auto file =
            world.folder.Write("view.json", R"({"objects": [{"name": "Hero", "id": "hero", "components": [
                {"type": "PlayerMovementController"},
                {"type": "PlayerRotateController", "_movementController": "#hero"}]},
              {"name": "Special", "id": "special", "position": [-10, 0, 0]}, )" +
                                                objects + "]}");
        platform::LoadErrors errors;
        ASSERT_TRUE(world.engine->Scenes().LoadFileNow(file, errors)) << errors.Format();
        world.Frames(1);
        scene = world.engine->Scenes().ActiveScene();
        rotation = scene->Find("Hero")->GetComponent<PlayerRotateController>();
        movement = scene->Find("Hero")->GetComponent<game::PlayerMovementController>();
    }

    Waypoint& At(const char* name) const { return *scene->Find(name)->GetComponent<Waypoint>(); }
    Quat HeroRotation() const { return rotation->Object().GetTransform().Rotation(); }
};

// From (the origin) → Next at +x → After at 45° between +x and +z; the special point lies at −x.
std::string Route(const std::string& fromFields, bool nextIsLast) {
    // The extra fields follow "_nextWaypoint" directly, so a non-empty fromFields must begin with
    // a comma.
    std::string route = R"({"name": "From", "components": [{"type": "Waypoint", "_nextWaypoint": "#next")" +
                        fromFields + R"(}]},
        {"name": "Next", "id": "next", "position": [10, 0, 0], "components": [{"type": "Waypoint")";
    // Leaves "Next" without a successor, so that there is no next-of-next point to look at.
    if (nextIsLast) {
        return route + "}]}";
    }
    return route + R"(, "_nextWaypoint": "#after"}]},
        {"name": "After", "id": "after", "position": [10, 0, 10], "components": [{"type": "Waypoint"}]})";
}

// One look option at one moment of the segment. An empty lookedAt means that the rotation must not
// change at all, and rate is then not used.
struct LookCase {
    const char* name;
    std::string fromFields;
    bool nextIsLast;
    float remaining;               // fraction of the segment still to run
    std::optional<Vec3> lookedAt;  // the point the hero turns toward; none: it holds still
    float rate;                    // shares of the remaining angle per second
};

class ViewRotationLookTest : public ViewRotationTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(ViewRotationLookTest, TurnsTowardTheOptionsPointAtItsRate) {
    const LookCase& c = GetParam();
    Load(Route(c.fromFields, c.nextIsLast));
    movement->Move({-10, 0, 10});  // no speed yet: only the direction of motion, 45° to the left
    // Taken after Move, so that the comparison covers only what Rotate does.
    const Quat before = HeroRotation();
    rotation->Rotate(At("From"), c.remaining);
    // Returns early because the empty optional must not be dereferenced further down.
    if (!c.lookedAt) {
        EXPECT_EQ(HeroRotation(), before);
        return;
    }
    // The hero stands at the origin, so the point's coordinates also serve as the direction toward
    // it.
    const Quat target = LookRotation(*c.lookedAt);
    // At rate 5 one frame takes 5/60 of the angle, so 45 degrees shrink to 41.25. At rate 2 it
    // takes 2/60, and 90 degrees shrink to 87.
    EXPECT_NEAR(Angle(HeroRotation(), target), Angle(before, target) * (1.0f - c.rate * FrameTime), 1e-2f);
}

// The base options turn at rate 5 and the extra ones at rate 2. An extra option applies at 0.5 and
// 0.3 but not yet at 0.7, and with a stop threshold of 0.2 it still applies at exactly 0.2 but no
// longer at 0.1. Outside that window the hero follows its motion again. Inside it, an option whose
// point is missing holds the view still instead of falling back. The motion points left and "Next"
// lies to the right, so a mix-up of the two shows.
INSTANTIATE_TEST_SUITE_P(
    Options, ViewRotationLookTest,
    ::testing::Values(
        LookCase{"ForwardFollowsTheMotion", "", false, 0.8f, Vec3(-10, 0, 10), 5},
        LookCase{"NextPointOutsideTheWindow", R"(, "_baseLookOption": "NextPoint")", false, 0.8f,
                 Vec3(10, 0, 0), 5},
        LookCase{"NoneHoldsStill", R"(, "_baseLookOption": "None")", false, 0.8f, std::nullopt, 0},
        LookCase{"SpecialPointInsideTheWindow",
                 R"(, "_extraLookOption": "SpecialPoint", "_specialLookPoint": "#special")", false, 0.5f,
                 Vec3(-10, 0, 0), 2},
        LookCase{
            "SpecialPointAtTheClosingEdge",
            R"(, "_extraLookOption": "SpecialPoint", "_specialLookPoint": "#special", "_stopRotationThreshold": 0.2)",
            false, 0.2f, Vec3(-10, 0, 0), 2},
        LookCase{
            "SpecialPointPastTheWindowFallsBack",
            R"(, "_extraLookOption": "SpecialPoint", "_specialLookPoint": "#special", "_stopRotationThreshold": 0.2)",
            false, 0.1f, Vec3(-10, 0, 10), 5},
        LookCase{"SpecialPointMissingHoldsStillInsideTheWindow", R"(, "_extraLookOption": "SpecialPoint")",
                 false, 0.3f, std::nullopt, 0},
        LookCase{"SpecialPointMissingFallsBackOutsideTheWindow", R"(, "_extraLookOption": "SpecialPoint")",
                 false, 0.7f, Vec3(-10, 0, 10), 5},
        LookCase{"NextOfNextPointInsideTheWindow", R"(, "_extraLookOption": "NextOfNextPoint")", false, 0.3f,
                 Vec3(10, 0, 10), 2},
        LookCase{"NextOfNextPointOnTheSecondToLastHoldsStill", R"(, "_extraLookOption": "NextOfNextPoint")",
                 true, 0.3f, std::nullopt, 0}),
    testing_support::CaseName());

TEST_F(ViewRotationTest, LookingAtThePointWhereTheHeroStandsKeepsItsRotation) {
    Load(R"({"name": "From", "position": [0, 0, -5],
             "components": [{"type": "Waypoint", "_nextWaypoint": "#next", "_baseLookOption": "NextPoint"}]},
            {"name": "Next", "id": "next", "components": [{"type": "Waypoint"}]})");
    // "Next" has no position of its own and so coincides with the hero. The 30 degrees make a
    // reset to the identity rotation visible, which would pass unnoticed from the default pose.
    rotation->Object().GetTransform().SetRotation(FromEuler({0, 30, 0}));
    const Quat before = HeroRotation();
    rotation->Rotate(At("From"), 0.9f);
    EXPECT_EQ(HeroRotation(), before);
}

// One combination of the current segment's trajectory and surface with the surface that follows. A
// positive roll belongs to a right wall and a negative one to a left wall.
struct TiltCase {
    const char* name;
    const char* fromTrajectory;
    const char* fromSurface;
    const char* nextSurface;
    float remaining;     // fraction of From's segment still to run
    float expectedRoll;  // degrees after one frame
};

class ViewRotationTiltTest : public ViewRotationTest, public ::testing::WithParamInterface<TiltCase> {};

TEST_P(ViewRotationTiltTest, RollsTowardTheWallOfTheSegmentUnderfoot) {
    const TiltCase& c = GetParam();
    Load(std::string(R"({"name": "From", "components": [{"type": "Waypoint", "_nextWaypoint": "#next",
                          "_trajectory": ")") +
         c.fromTrajectory + R"(", "_surface": ")" + c.fromSurface + R"("}]},
         {"name": "Next", "id": "next", "position": [0, 0, 10],
          "components": [{"type": "Waypoint", "_nextWaypoint": "#end", "_surface": ")" +
         c.nextSurface + R"("}]},
         {"name": "End", "id": "end", "position": [0, 0, 20], "components": [{"type": "Waypoint"}]})");
    rotation->SelectWallSideAndTilt(At("From"), c.remaining);
    // Compares whole rotations, so an unwanted change of yaw or pitch fails as well as a wrong
    // roll.
    EXPECT_LT(Angle(HeroRotation(), FromEuler({0, 0, c.expectedRoll})), 1e-2f)
        << "roll " << rotation->Object().GetTransform().EulerAngles().z;
}

// Comes to about 0.83 degrees, far above the 0.01 degrees the test allows, so no roll and one
// frame of roll cannot be confused.
constexpr float OneFrameOfRoll = 25.0f * 2.0f * FrameTime;

// A run goes by its own surface, even at 0.05 with a wall coming next. A jump goes by the surface
// it lands on, and only below 0.3: at 0.3 the hero is still level, at 0.29 it rolls. The last row
// shows that a jump ignores the wall it left.
INSTANTIATE_TEST_SUITE_P(
    Walls, ViewRotationTiltTest,
    ::testing::Values(TiltCase{"RightWall", "Direct", "WallRight", "Floor", 0.9f, OneFrameOfRoll},
                      TiltCase{"LeftWall", "Direct", "WallLeft", "Floor", 0.9f, -OneFrameOfRoll},
                      TiltCase{"Floor", "Direct", "Floor", "WallRight", 0.05f, 0},
                      TiltCase{"JumpOntoAWallBeforeItsLastThirtyPercent", "JumpCurve", "Floor", "WallRight",
                               0.3f, 0},
                      TiltCase{"JumpOntoAWallInItsLastThirtyPercent", "JumpCurve", "Floor", "WallRight",
                               0.29f, OneFrameOfRoll},
                      TiltCase{"JumpFromAWallOntoTheFloor", "JumpCurve", "WallLeft", "Floor", 0.1f, 0}),
    testing_support::CaseName());

}  // namespace
