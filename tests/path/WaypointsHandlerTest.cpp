#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "flow/EventsManager.h"
#include "path/Waypoint.h"
#include "path/WaypointsHandler.h"
#include "platform/anim/AnimationController.h"
#include "platform/fx/ParticleEffect.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"

namespace {

using game::EventsManager;
using game::Subpoint;
using game::WaypointsHandler;
using platform::Vec3;

constexpr float Tolerance = 1e-4f;

// A level with a hub and a hero on a route, and the frames in which victory was announced.
class TraversalTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;
    std::vector<std::uint64_t> victoryFrames;
    std::vector<float> victoryDelays;
    platform::EventConnection heardVictory;
    platform::SceneObject* hero = nullptr;

    std::uint64_t Frame() const { return world.engine->GetTime().FrameCount(); }
    Vec3 HeroPosition() const { return hero->GetTransform().Position(); }
    WaypointsHandler& Handler() const { return *hero->GetComponent<WaypointsHandler>(); }

    void LoadFile(const std::filesystem::path& file) {
        platform::LoadErrors errors;
        ASSERT_TRUE(world.engine->Scenes().LoadFileNow(file, errors)) << errors.Format();
        world.Frames(1);
        hero = world.engine->Scenes().ActiveScene()->Find("Hero");
        ASSERT_NE(hero, nullptr);
        heardVictory = EventsManager::Instance->OnVictory.Subscribe([this](float delay) {
            victoryFrames.push_back(Frame());
            victoryDelays.push_back(delay);
        });
    }

    void LoadFixture() { LoadFile(std::filesystem::path(STILLSHOT_TEST_FIXTURES) / "path/route.json"); }

    // A hub and a hero with its body animator, running at `speed` from waypoint "A" along the given route
    // objects.
    void LoadRoute(float speed, const std::string& route) {
        LoadFile(
            world.folder.Write("route.json",
                               R"({"objects": [{"name": "Hub", "components": [{"type": "EventsManager"}]},
              {"name": "Hero", "id": "hero", "components": [
                {"type": "WaypointsHandler", "_movementController": "#hero", "_startWaypoint": "#a"},
                {"type": "AnimationController"},
                {"type": "PlayerMovementController", "_playerAnimator": "#hero", "_defaultSpeed": )" +
                                   std::to_string(speed) + "}]}, " + route + "]}"));
    }

    platform::SceneObject& WaypointObject(const char* path) const {
        return *world.engine->Scenes().ActiveScene()->Find(path);
    }
};

TEST_F(TraversalTest, BeforeStartMovingTheHeroWaitsOnTheStartWaypoint) {
    LoadFixture();
    const platform::Quat facing = hero->GetTransform().Rotation();
    world.Frames(240);
    EXPECT_EQ(HeroPosition(), Vec3(0));
    EXPECT_EQ(hero->GetTransform().Rotation(), facing);
    EXPECT_FALSE(Handler().EnableMovement());
    EXPECT_EQ(Handler().CurrentWaypoint(), WaypointObject("Route/Run").GetComponent<game::Waypoint>());
    EXPECT_TRUE(victoryFrames.empty());
}

TEST_F(TraversalTest, TheHeroPassesEveryWaypointInChainOrderAndVictoryFollowsArrivalOnce) {
    LoadFixture();
    const std::vector<Vec3> chain{WaypointObject("Route/Run").GetTransform().Position(),
                                  WaypointObject("Route/Wall").GetTransform().Position(),
                                  WaypointObject("Route/Take-off").GetTransform().Position(),
                                  WaypointObject("Route/Landing").GetTransform().Position()};
    const game::Waypoint* last = WaypointObject("Route/Landing").GetComponent<game::Waypoint>();
    EventsManager::Instance->StartMoving();
    std::size_t reached = 1;    // the hero stands on the first waypoint from the start on
    std::uint64_t arrival = 0;  // the frame in which the last segment ends
    for (int i = 0; i < 600; ++i) {
        world.Frames(1);
        if (reached < chain.size() && glm::distance(HeroPosition(), chain[reached]) <= Tolerance) {
            ++reached;
        }
        if (arrival == 0 && Handler().CurrentWaypoint() == last) {
            arrival = Frame();
            EXPECT_EQ(reached, chain.size()) << "the last segment ended before the hero reached its end";
        }
    }
    ASSERT_EQ(reached, chain.size());
    ASSERT_NE(arrival, 0u);
    EXPECT_EQ(victoryFrames, std::vector<std::uint64_t>{arrival + 1});
    EXPECT_EQ(victoryDelays, std::vector<float>{2.4f});
    EXPECT_EQ(HeroPosition(), chain.back());
}

// Frames spent wholly inside a segment: the distance covered over them, per second of scaled time.
TEST_F(TraversalTest, FloorRunsAtTheAuthoredSpeedAndWallRunsAtOnePointSixTimesIt) {
    LoadFixture();
    EventsManager::Instance->StartMoving();
    world.Frames(1);  // the first segment's first step
    const Vec3 floorStart = HeroPosition();
    world.Frames(30);
    const float floorSpeed = glm::distance(HeroPosition(), floorStart) * 60.0f / 30.0f;
    const platform::AnimationController& body = *hero->GetComponent<platform::AnimationController>();
    EXPECT_TRUE(body.GetBool("Move"));
    EXPECT_FALSE(body.GetBool("Wall Move"));
    EXPECT_FLOAT_EQ(body.GetFloat("Speed"), 1.0f);  // the ratio is the floor speed
    // The floor segment of 5 units at 5 units a second ends in frame 62; the wall one begins next frame.
    world.Frames(35);
    const Vec3 wallStart = HeroPosition();
    world.Frames(30);
    const float wallSpeed = glm::distance(HeroPosition(), wallStart) * 60.0f / 30.0f;
    EXPECT_TRUE(body.GetBool("Wall Move"));
    EXPECT_FALSE(body.GetBool("Move"));
    EXPECT_FLOAT_EQ(body.GetFloat("Speed"), 1.6f);
    EXPECT_NEAR(floorSpeed, 5.0f, 1e-3f);
    EXPECT_NEAR(wallSpeed, 8.0f, 1e-3f);
}

struct RouteCase {
    const char* name;
    float speed;            // world units per second on the floor
    std::string route;      // waypoint objects, starting with "#a"
    int defeatAfterFrames;  // frames after the start-moving event at which defeat is raised; -1 for none
    // Frame after the start-moving event in which victory is raised; 0 for never.
    std::uint64_t victoryFrame;
    Vec3 finalPosition;
};

class TraversalRouteTest : public TraversalTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(TraversalRouteTest, EndsWhereAndWhenTheRouteSays) {
    const RouteCase& c = GetParam();
    LoadRoute(c.speed, c.route);
    const std::uint64_t start = Frame();
    EventsManager::Instance->StartMoving();
    for (int i = 0; i < 300; ++i) {
        if (i == c.defeatAfterFrames) {
            EventsManager::Instance->EnableDefeat(4.0f);
        }
        world.Frames(1);
    }
    const std::vector<std::uint64_t> expected = c.victoryFrame == 0
                                                    ? std::vector<std::uint64_t>{}
                                                    : std::vector<std::uint64_t>{start + c.victoryFrame};
    EXPECT_EQ(victoryFrames, expected);
    EXPECT_NEAR(glm::distance(HeroPosition(), c.finalPosition), 0.0f, Tolerance);
    EXPECT_EQ(world.engine->Routines().RunningCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Routes, TraversalRouteTest,
    ::testing::Values(
        // The start waypoint is the last one: victory in the first frame after the event.
        RouteCase{"SingleWaypoint",
                  5,
                  R"({"name": "A", "id": "a", "position": [1, 2, 3],
                  "components": [{"type": "Waypoint"}]})",
                  -1,
                  1,
                  {1, 2, 3}},
        // Half a unit a frame: two frames of motion, the routine ends in the third, victory in the fourth.
        RouteCase{"OneUnitInTwoFrames",
                  30,
                  R"({"name": "A", "id": "a", "components": [{"type": "Waypoint", "_nextWaypoint": "#b"}]},
                  {"name": "B", "id": "b", "position": [0, 0, 1], "components": [{"type": "Waypoint"}]})",
                  -1,
                  4,
                  {0, 0, 1}},
        // Two equal points: the step takes exactly one frame, like a step reached in one move.
        RouteCase{"ZeroLengthStep",
                  30,
                  R"({"name": "A", "id": "a", "components": [{"type": "Waypoint", "_nextWaypoint": "#b"}]},
                  {"name": "B", "id": "b", "components": [{"type": "Waypoint"}]})",
                  -1,
                  3,
                  {0, 0, 0}},
        // A zero-length segment first costs its frame and then the next one runs as usual.
        RouteCase{"ZeroLengthThenOneUnit",
                  30,
                  R"({"name": "A", "id": "a", "components": [{"type": "Waypoint", "_nextWaypoint": "#b"}]},
                  {"name": "B", "id": "b", "components": [{"type": "Waypoint", "_nextWaypoint": "#c"}]},
                  {"name": "C", "id": "c", "position": [0, 0, 1], "components": [{"type": "Waypoint"}]})",
                  -1,
                  6,
                  {0, 0, 1}},
        // Defeat after three frames of a 10-unit run at 6 a second: stopped 0.3 along, for good.
        RouteCase{"DefeatMidStep",
                  6,
                  R"({"name": "A", "id": "a", "components": [{"type": "Waypoint", "_nextWaypoint": "#b"}]},
                  {"name": "B", "id": "b", "position": [0, 0, 10], "components": [{"type": "Waypoint"}]})",
                  3,
                  0,
                  {0, 0, 0.3f}},
        // Defeat before the first step: the hero never leaves the start waypoint.
        RouteCase{"DefeatBeforeTheFirstStep",
                  6,
                  R"({"name": "A", "id": "a", "components": [{"type": "Waypoint", "_nextWaypoint": "#b"}]},
                  {"name": "B", "id": "b", "position": [0, 0, 10], "components": [{"type": "Waypoint"}]})",
                  0,
                  0,
                  {0, 0, 0}}),
    testing_support::CaseName());

TEST_F(TraversalTest, SettingOffOnASegmentBurstsItsConfettiOnce) {
    LoadRoute(6, R"({"name": "A", "id": "a", "components": [{"type": "Waypoint", "_nextWaypoint": "#b",
                      "_confetti": ["#burst"]}]},
                    {"name": "B", "id": "b", "position": [0, 0, 1], "components": [{"type": "Waypoint"}]},
                    {"name": "Burst", "id": "burst", "active": false,
                     "components": [{"type": "ParticleEffect", "_playOnAwake": false}]})");
    platform::SceneObject& burst = WaypointObject("Burst");
    world.Frames(30);
    EXPECT_FALSE(burst.ActiveSelf());
    EventsManager::Instance->StartMoving();
    world.Frames(1);
    EXPECT_TRUE(burst.ActiveSelf());
    EXPECT_TRUE(burst.GetComponent<platform::ParticleEffect>()->IsEmitting());
}

TEST_F(TraversalTest, TheHeroFacesTheStartWaypointsSpecialLookPointFromItsCreation) {
    LoadRoute(6, R"({"name": "A", "id": "a", "position": [0, 0, 5],
                      "components": [{"type": "Waypoint", "_specialLookPoint": "#look"}]},
                    {"name": "Look", "id": "look", "position": [10, 0, 0]})");
    // Looked at from where the hero was created, the origin, before it stood on the start waypoint.
    EXPECT_LT(platform::math::Angle(hero->GetTransform().Rotation(), platform::math::LookRotation({1, 0, 0})),
              1e-3f);
    EXPECT_EQ(HeroPosition(), Vec3(0, 0, 5));
}

// The locomotion hears the fraction left as of the previous frame: the take-off animation starts in
// the frame after the one whose move took the hero into the segment's last tenth.
TEST_F(TraversalTest, TheTakeOffAnimationFollowsTheRemainingFractionOfThePreviousFrame) {
    LoadRoute(6, R"({"name": "A", "id": "a", "components": [{"type": "Waypoint", "_nextWaypoint": "#b"}]},
                    {"name": "B", "id": "b", "position": [0, 0, 6.5],
                     "components": [{"type": "Waypoint", "_nextWaypoint": "#c", "_trajectory": "JumpCurve",
                                     "_jumpAngle": 45}]},
                    {"name": "C", "id": "c", "position": [0, 0, 12], "components": [{"type": "Waypoint"}]})");
    const platform::AnimationController& body = *hero->GetComponent<platform::AnimationController>();
    EventsManager::Instance->StartMoving();
    std::uint64_t lastTenth = 0;
    std::uint64_t takeOff = 0;
    for (int i = 0; i < 120 && takeOff == 0; ++i) {
        world.Frames(1);
        if (lastTenth == 0 && HeroPosition().z > 0.9f * 6.5f) {
            lastTenth = Frame();
        }
        if (body.GetBool("Jump")) {
            takeOff = Frame();
        }
    }
    ASSERT_NE(lastTenth, 0u);
    EXPECT_EQ(takeOff, lastTenth + 1);
    EXPECT_LT(HeroPosition().z, 6.5f);  // still on the run, before the jump segment
}

TEST_F(TraversalTest, DistancesCountThePathLeftFromTheHero) {
    LoadRoute(5, R"({"name": "A", "id": "a", "components": [{"type": "Waypoint"}]})");
    hero->GetTransform().SetPosition({0, 0, 1});
    const std::vector<Subpoint> two{Subpoint({0, 0, 0}), Subpoint({3, 4, 0})};
    const std::vector<Subpoint> three{Subpoint({0, 0, 0}), Subpoint({0, 0, 2}), Subpoint({0, 2, 2})};
    EXPECT_FLOAT_EQ(WaypointsHandler::GetDistance(two), 5.0f);
    EXPECT_FLOAT_EQ(WaypointsHandler::GetDistance(std::vector<Subpoint>{Subpoint({1, 1, 1})}), 0.0f);
    EXPECT_FLOAT_EQ(Handler().GetDistance(three, 0), 3.0f);  // 1 to the second point, then 2
    EXPECT_FLOAT_EQ(Handler().GetDistance(three, 1), glm::distance(Vec3(0, 0, 1), Vec3(0, 2, 2)));
    EXPECT_FLOAT_EQ(Handler().GetDistancePercentage({0, 0, 0}, {0, 0, 4}), 0.75f);
    EXPECT_EQ(Handler().GetDistancePercentage({0, 0, 2}, {0, 0, 2}), 0.0f);
}

}  // namespace
