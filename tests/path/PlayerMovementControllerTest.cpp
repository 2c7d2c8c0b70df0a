/*
 * Drives the hero's movement controller by hand in small scenes written as JSON, and checks the
 * distance covered, the animation flags and the reported direction. Load comes first in each
 * fixture test, because it fills the pointers the helpers use. A test then picks the animation,
 * sets the speed with CalculateSpeed and calls Move, which covers one frame's worth of distance
 * per call. Speed and frame time must therefore be in place before a Move that is meant to get
 * anywhere.
 */
#include <gtest/gtest.h>

#include <string>

#include <glm/geometric.hpp>

#include "flow/EventsManager.h"
#include "path/PlayerMovementController.h"
#include "path/Waypoint.h"
#include "platform/anim/AnimationController.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"

namespace {

using game::PlayerMovementController;
using game::Waypoint;
using platform::Vec3;

// A hero with its body's animation controller and a speed ratio, beside a hub and the given waypoints.
class LocomotionTest : public ::testing::Test {
protected:
    // Owns the engine and the folder the scene files are written to. The pointers below only refer
    // to objects inside the loaded scene and are null until Load has run.
    testing_support::GameTestEngine world;
    platform::Scene* scene = nullptr;
    PlayerMovementController* movement = nullptr;
    platform::AnimationController* body = nullptr;

    // The waypoints argument is one or more JSON objects separated by commas, pasted in after the
    // hero. The function returns void because ASSERT_TRUE can only be used in such a function.
    void Load(float defaultSpeed, float speedRatio, const std::string& waypoints) {
        const auto file = world.folder.Write(
            "hero.json", R"({"objects": [{"name": "Hub", "components": [{"type": "EventsManager"}]},
              {"name": "Hero", "id": "hero", "components": [{"type": "AnimationController"},
                {"type": "MoveAndAnimSpeedRatio", "_movementSpeedRatio": )" +
                             std::to_string(speedRatio) + R"(},
                {"type": "PlayerMovementController", "_playerAnimator": "#hero", "_speedAnimRatio": "#hero",
                 "_defaultSpeed": )" +
                             std::to_string(defaultSpeed) + "}]}, " + waypoints + "]}");
        platform::LoadErrors errors;
        ASSERT_TRUE(world.engine->Scenes().LoadFileNow(file, errors)) << errors.Format();
        world.Frames(1);
        scene = world.engine->Scenes().ActiveScene();
        movement = scene->Find("Hero")->GetComponent<PlayerMovementController>();
        body = scene->Find("Hero")->GetComponent<platform::AnimationController>();
    }

    // The name must belong to an object of the loaded scene that has a Waypoint, as the result is
    // dereferenced unchecked.
    Waypoint& At(const char* name) const { return *scene->Find(name)->GetComponent<Waypoint>(); }
    Vec3 HeroPosition() const { return movement->Object().GetTransform().Position(); }

    // The names of the three locomotion booleans that are on, in a fixed order.
    std::string OnFlags() const {
        // Joins the names with a plus sign, such as "Move+Jump", and stays empty when none is on.
        // Comparing the result with a single name therefore also proves that the other two are
        // off.
        std::string on;
        for (const char* name : {"Move", "Wall Move", "Jump"}) {
            if (body->GetBool(name)) {
                on += on.empty() ? name : std::string("+") + name;
            }
        }
        return on;
    }
};

// Two waypoints 100 units apart: `from` with the given trajectory and surface.
std::string Segment(const char* trajectory, const char* surface) {
    // The 100 units are far more than the 5 or 8 covered in the surface test's one second, so the
    // hero cannot reach the end and cut the measurement short. "To" has no next waypoint and
    // closes the route.
    return std::string(
               R"({"name": "From", "components": [{"type": "Waypoint", "_nextWaypoint": "#to", "_trajectory": ")") +
           trajectory + R"(", "_surface": ")" + surface + R"("}]},
            {"name": "To", "id": "to", "position": [0, 0, 100], "components": [{"type": "Waypoint"}]})";
}

struct SurfaceCase {
    const char* name;
    const char* surface;
    float expectedSpeed;  // world units per second for a floor speed of 5
    const char* expectedFlags;
};

class LocomotionSurfaceTest : public LocomotionTest, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(LocomotionSurfaceTest, RunsAtTheSurfacesSpeedWithItsOwnAnimation) {
    const SurfaceCase& c = GetParam();
    Load(5, 5, Segment("Direct", c.surface));
    // None of the expected strings contains "Jump", so SetMovementAnimations has to switch this
    // flag off as well as switch the right one on.
    body->SetBool("Jump", true);  // left over from an earlier segment
    movement->SetMovementAnimations(At("From"));
    // Move takes only a target, so the speed for the surface has to be set beforehand.
    movement->CalculateSpeed(At("From"), 0);
    for (int i = 0; i < 60; ++i) {
        world.Frames(1);
        movement->Move({0, 0, 100});
    }
    // One second of scaled time at 1/60 a frame.
    EXPECT_NEAR(HeroPosition().z, c.expectedSpeed, 1e-3f);
    EXPECT_EQ(OnFlags(), c.expectedFlags);
    // The animation speed is the movement speed over 5, which gives 1 on the floor and 1.6 on a
    // wall.
    EXPECT_FLOAT_EQ(body->GetFloat("Speed"), c.expectedSpeed / 5.0f);
    // The direction is not normalised: its length is the distance left after the latest step, 95
    // on the floor and 92 on a wall.
    EXPECT_FLOAT_EQ(glm::length(movement->MovementDirection()), 100.0f - c.expectedSpeed);
}

INSTANTIATE_TEST_SUITE_P(Surfaces, LocomotionSurfaceTest,
                         ::testing::Values(SurfaceCase{"Floor", "Floor", 5, "Move"},
                                           SurfaceCase{"WallRight", "WallRight", 8, "Wall Move"},
                                           SurfaceCase{"WallLeft", "WallLeft", 8, "Wall Move"}),
                         testing_support::CaseName());

TEST_F(LocomotionTest, EachJumpStepTakesExactlyOneSampleTimeOfScaledTime) {
    Load(5, 5, R"({"name": "From", "components": [{"type": "Waypoint", "_nextWaypoint": "#to",
                    "_trajectory": "JumpCurve", "_jumpAngle": 45, "_trajectoryTimeStep": 0.1}]},
                  {"name": "To", "id": "to", "position": [0, 0, 10], "components": [{"type": "Waypoint"}]})");
    const Waypoint& jump = At("From");
    movement->SetMovementAnimations(jump);
    EXPECT_EQ(OnFlags(), "Jump");
    const auto& path = jump.PathToNext();
    // Three points make at least two steps, so the loop also covers a change from one step's speed
    // to the next.
    ASSERT_GE(path.size(), 3u);
    // No further frame runs inside the loop, so every Move below works with this same 0.05 s. That
    // is half of the 0.1 s sample time, hence half a step per call.
    world.Frames(1, 0.05);  // two frames of 0.05 s make one sample time
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        // The index tells which step of the path the speed is for, so steps of different lengths
        // can still take the same time.
        movement->CalculateSpeed(jump, static_cast<int>(i));
        movement->Move(path[i + 1].Position());
        EXPECT_NEAR(glm::distance(HeroPosition(), path[i + 1].Position()),
                    glm::distance(path[i].Position(), path[i + 1].Position()) / 2.0f, 1e-4f)
            << "step " << i;
        // The second half must end on the sample itself, because the next round measures its half
        // step from that point.
        movement->Move(path[i + 1].Position());
        EXPECT_NEAR(glm::distance(HeroPosition(), path[i + 1].Position()), 0.0f, 1e-4f) << "step " << i;
    }
}

TEST_F(LocomotionTest, MovingOntoTheSpotWhereTheHeroStandsLooksAlongItsForwardAxis) {
    Load(5, 5, Segment("Direct", "Floor"));
    platform::Transform& hero = movement->Object().GetTransform();
    // A yaw of 90 degrees turns the forward axis from +z to +x, which is why (1, 0, 0) is expected
    // below. With the default rotation a hard-coded +z would go unnoticed.
    hero.SetPositionAndRotation({2, 0, 2}, platform::math::FromEuler({0, 90, 0}));
    movement->CalculateSpeed(At("From"), 0);
    world.Frames(1);
    movement->Move({2, 0, 2});
    // Start and target coincide, so the difference has no length to normalise by. A NaN produced
    // from it would fail this comparison.
    EXPECT_EQ(HeroPosition(), Vec3(2, 0, 2));
    EXPECT_NEAR(glm::distance(movement->MovementDirection(), Vec3(1, 0, 0)), 0.0f, 1e-6f);
}

// "Jump" around jumps, as the fraction of a segment still to run falls.
struct JumpCase {
    const char* name;
    const char* from;  // trajectory of the segment
    const char* next;  // trajectory of the segment after it
    float remaining;   // fraction of the segment still to run
    bool jumpBefore;
    bool jumpAfter;
};

class LocomotionJumpTest : public LocomotionTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(LocomotionJumpTest, TakesOffAndLandsInTheLastTenthOfASegment) {
    const JumpCase& c = GetParam();
    // "From" holds the segment being run and "Next" the one that follows, so the trajectories of
    // both can be chosen per case. "End" gives the second segment somewhere to go.
    Load(
        5, 5,
        std::string(
            R"({"name": "From", "components": [{"type": "Waypoint", "_nextWaypoint": "#next", "_trajectory": ")") +
            c.from + R"("}]},
          {"name": "Next", "id": "next", "position": [0, 0, 10],
           "components": [{"type": "Waypoint", "_nextWaypoint": "#end", "_trajectory": ")" +
            c.next + R"("}]},
          {"name": "End", "id": "end", "position": [0, 0, 20], "components": [{"type": "Waypoint"}]})");
    body->SetBool("Jump", c.jumpBefore);
    movement->SetJumpAnims(At("From"), c.remaining);
    EXPECT_EQ(body->GetBool("Jump"), c.jumpAfter);
}

// The limit itself is excluded: at 0.1 the flag stays off, at 0.09 it comes on. Landing clears it
// only near the end, so at 0.5 it is still on. The last row starts with the flag on between two
// runs and expects it on, which shows that the flag is left alone there and not merely set to
// false.
INSTANTIATE_TEST_SUITE_P(
    Jumps, LocomotionJumpTest,
    ::testing::Values(JumpCase{"RunBeforeJumpAboveATenth", "Direct", "JumpCurve", 0.1f, false, false},
                      JumpCase{"RunBeforeJumpBelowATenth", "Direct", "JumpCurve", 0.09f, false, true},
                      JumpCase{"JumpBeforeJumpStaysInTheAir", "JumpCurve", "JumpCurve", 0.05f, true, true},
                      JumpCase{"JumpBeforeRunLands", "JumpCurve", "Direct", 0.05f, true, false},
                      JumpCase{"JumpBeforeRunEarlyStaysInTheAir", "JumpCurve", "Direct", 0.5f, true, true},
                      JumpCase{"RunBeforeRunTouchesNothing", "Direct", "BezierCurve", 0.0f, true, true}),
    testing_support::CaseName());

TEST_F(LocomotionTest, ArrivalStopsTheRunAndDefeatFreezesTheBodyAnimation) {
    Load(5, 5, Segment("Direct", "Floor"));
    movement->SetMovementAnimations(At("From"));
    movement->StopAnimMovement();
    EXPECT_EQ(OnFlags(), "");
    // Checked before the defeat, so that the change to disabled can only come from the event
    // raised next.
    EXPECT_TRUE(body->Enabled());
    game::EventsManager::Instance->EnableDefeat(4.0f);
    EXPECT_FALSE(body->Enabled());
}

// Uses its own scene instead of Load, which insists on a successful load. The report has to name
// the file and the field's path within it, here the first component of the first object.
TEST(MoveAndAnimSpeedRatio, AZeroRatioIsRefusedWithItsFileAndPlace) {
    testing_support::GameTestEngine world;
    const auto file = world.folder.Write(
        "ratio.json",
        R"({"objects": [{"name": "Hero", "components": [{"type": "MoveAndAnimSpeedRatio", "_movementSpeedRatio": 0}]}]})");
    platform::LoadErrors errors;
    EXPECT_FALSE(world.engine->Scenes().LoadFileNow(file, errors));
    const std::string report = errors.Format();
    EXPECT_NE(report.find("ratio.json"), std::string::npos) << report;
    EXPECT_NE(report.find("/objects/0/components/0/_movementSpeedRatio"), std::string::npos) << report;
}

}  // namespace
