#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "characters/Enemy.h"
#include "combat/PlayerAttackController.h"
#include "flow/EventsManager.h"
#include "path/PlayerMovementController.h"
#include "path/Waypoint.h"
#include "path/WaypointsHandler.h"
#include "platform/math/Math.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"
#include "support/LevelFight.h"

namespace {

using game::EventsManager;
using game::InteractableSurface;
using game::TrajectoryType;
using game::Waypoint;
using game::WaypointsHandler;
using platform::Quat;
using platform::Vec3;

constexpr double FrameTime = 1.0 / 60.0;
constexpr float PassTolerance = 1e-4f;   // world units
constexpr float StepTolerance = 1e-4f;   // world units covered in one frame
constexpr float WallSpeedFactor = 1.6f;  // wall runs are this much faster than floor runs
constexpr float WallRoll = 25.0f;        // degrees of roll toward the wall underfoot
constexpr float RollTolerance = 2.5f;    // degrees
constexpr int MaxFrames = 60 * 60;       // a minute of play: far beyond any level's route

struct LevelCase {
    const char* name;
    int buildIndex;
};

void PrintTo(const LevelCase& level, std::ostream* out) {
    *out << level.name;
}

// The hero at the end of one frame, the segment it travels (or last finished) then, and the frame's
// scaled delta time: movement runs on scaled time, which combat slows.
struct Pose {
    std::uint64_t frame = 0;
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    const Waypoint* segment = nullptr;
    double scaledDelta = 0.0;  // seconds
};

// Degrees of roll about the hero's forward axis, -180..180.
float Roll(const Quat& rotation) {
    const float roll = platform::math::ToEuler(rotation).z;
    return roll > 180.0f ? roll - 360.0f : roll;
}

bool IsWall(InteractableSurface surface) {
    return surface != InteractableSurface::Floor;
}

float WallSide(InteractableSurface surface) {
    return surface == InteractableSurface::WallRight ? 1.0f : -1.0f;
}

// One frame of travel inside a segment: the step of the segment's path it runs, the poses before
// and after it, and whether it ends that step by putting the hero exactly on the step's end point.
struct StepFrame {
    const Waypoint* segment = nullptr;
    std::size_t step = 0;
    const Pose* before = nullptr;
    const Pose* pose = nullptr;
    bool endsStep = false;
};

// The frames of a recorded travel that run a step; the frame in which a finished segment hands over
// to the next, and those after the arrival, run none.
std::vector<StepFrame> StepFrames(const std::vector<Pose>& poses) {
    std::vector<StepFrame> frames;
    std::size_t step = 0;
    for (std::size_t f = 1; f < poses.size(); ++f) {
        const Pose& before = poses[f - 1];
        const Pose& pose = poses[f];
        if (pose.segment != before.segment) {
            step = 0;
            continue;
        }
        const std::vector<game::Subpoint>& path = pose.segment->PathToNext();
        if (step + 1 >= path.size()) {
            continue;
        }
        const bool endsStep = pose.position == path[step + 1].Position();
        frames.push_back({pose.segment, step, &before, &pose, endsStep});
        step += endsStep ? 1 : 0;
    }
    return frames;
}

// A shipped level loaded by its build index, its route followed from the hero's start waypoint.
class LevelRouteTest : public ::testing::TestWithParam<LevelCase> {
protected:
    testing_support::GameTestEngine world;
    platform::SceneObject* hero = nullptr;
    std::vector<const Waypoint*> chain;
    std::vector<std::uint64_t> victoryFrames;
    std::vector<float> victoryDelays;
    platform::EventConnection heardVictory;

    void SetUp() override {
        platform::LoadErrors errors;
        ASSERT_TRUE(world.engine->Scenes().LoadBuildList(errors)) << errors.Format();
        ASSERT_TRUE(world.engine->Scenes().LoadNow(GetParam().buildIndex, errors)) << errors.Format();
        world.Frames(1, FrameTime);
        hero = world.engine->Scenes().ActiveScene()->Find("Hero");
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(EventsManager::Instance, nullptr);
        // Until the hero sets off, the current waypoint is the start waypoint.
        for (const Waypoint* waypoint = Handler().CurrentWaypoint(); waypoint != nullptr;
             waypoint = waypoint->NextWaypoint()) {
            chain.push_back(waypoint);
        }
        ASSERT_FALSE(chain.empty()) << "the hero has no start waypoint";
        heardVictory = EventsManager::Instance->OnVictory.Subscribe([this](float delay) {
            victoryFrames.push_back(Frame());
            victoryDelays.push_back(delay);
        });
    }

    std::uint64_t Frame() const { return world.engine->GetTime().FrameCount(); }
    WaypointsHandler& Handler() const { return *hero->GetComponent<WaypointsHandler>(); }

    Pose Now() const {
        return {Frame(), hero->GetTransform().Position(), hero->GetTransform().Rotation(),
                Handler().CurrentWaypoint(), world.engine->GetTime().DeltaTime()};
    }

    // Kills every enemy of a running combat phase, as a player who shoots at once would: the phase
    // then ends in the next frame and no enemy is left to fire back.
    void KillEnemiesInCombat() const {
        const auto* attack = hero->GetComponent<game::PlayerAttackController>();
        if (attack == nullptr || !attack->InCombat()) {
            return;
        }
        for (game::Enemy* enemy : attack->GetTargets<game::Enemy>()) {
            if (!enemy->IsDead()) {
                enemy->Die();
            }
        }
    }

    // The authored floor speed as the scene loaded it, world units per second.
    float AuthoredSpeed() const {
        const auto* movement = hero->GetComponent<game::PlayerMovementController>();
        const platform::FieldInfo* field =
            world.engine->Types().Find("PlayerMovementController")->FindField("_defaultSpeed");
        return field->write(*movement).get<float>();
    }

    // Starts the hero and records its pose every frame until a second after victory, the pose
    // before the start first. Each group's enemies die in the first frame of their combat phase.
    std::vector<Pose> Travel() {
        std::vector<Pose> poses{Now()};
        EventsManager::Instance->StartMoving();
        for (int i = 0; i < MaxFrames && (victoryFrames.empty() || Frame() < victoryFrames.front() + 60);
             ++i) {
            world.Frames(1, FrameTime);
            poses.push_back(Now());
            KillEnemiesInCombat();
        }
        return poses;
    }

    // The first frame whose segment is the last waypoint's: the hero has arrived.
    static const Pose* Arrival(const std::vector<Pose>& poses, const Waypoint* last) {
        for (const Pose& pose : poses) {
            if (pose.segment == last) {
                return &pose;
            }
        }
        return nullptr;
    }
};

TEST_P(LevelRouteTest, BeforeStartMovingTheHeroWaitsOnTheStartWaypoint) {
    const Quat facing = hero->GetTransform().Rotation();
    world.Frames(300, FrameTime);
    EXPECT_EQ(hero->GetTransform().Position(), chain.front()->Position());
    EXPECT_EQ(hero->GetTransform().Rotation(), facing);
    EXPECT_EQ(Handler().CurrentWaypoint(), chain.front());
    EXPECT_TRUE(victoryFrames.empty());
}

TEST_P(LevelRouteTest, TheHeroPassesEveryWaypointInChainOrderAndVictoryFollowsArrivalOnce) {
    ASSERT_GE(chain.size(), 8u);
    const std::vector<Pose> poses = Travel();
    std::size_t reached = 1;  // the hero stands on the start waypoint from the start on
    for (const Pose& pose : poses) {
        if (reached < chain.size() &&
            glm::distance(pose.position, chain[reached]->Position()) <= PassTolerance) {
            ++reached;
        }
    }
    EXPECT_EQ(reached, chain.size()) << "the hero missed waypoint '" << chain[reached]->Object().Path()
                                     << "'";
    const Pose* arrival = Arrival(poses, chain.back());
    ASSERT_NE(arrival, nullptr);
    EXPECT_EQ(arrival->position, chain.back()->Position());
    EXPECT_EQ(victoryFrames, std::vector<std::uint64_t>{arrival->frame + 1});
    EXPECT_EQ(victoryDelays, std::vector<float>{WaypointsHandler::VictoryDelay});
    EXPECT_EQ(poses.back().position, chain.back()->Position());
}

// Measured in scaled time, which is the time of the route whatever the combat phases slow down.
TEST_P(LevelRouteTest, TheRouteTakesTwentyToFortySecondsAtNormalTime) {
    const std::vector<Pose> poses = Travel();
    const Pose* arrival = Arrival(poses, chain.back());
    ASSERT_NE(arrival, nullptr);
    double seconds = 0.0;
    for (const Pose* pose = &poses[1]; pose <= arrival; ++pose) {
        seconds += pose->scaledDelta;
    }
    EXPECT_GE(seconds, 20.0);
    EXPECT_LE(seconds, 40.0);
}

TEST_P(LevelRouteTest, TheHerosPoseIsFiniteInEveryFrame) {
    for (const Pose& pose : Travel()) {
        EXPECT_TRUE(std::isfinite(pose.position.x) && std::isfinite(pose.position.y) &&
                    std::isfinite(pose.position.z))
            << "frame " << pose.frame;
        EXPECT_TRUE(std::isfinite(pose.rotation.w) && std::isfinite(pose.rotation.x) &&
                    std::isfinite(pose.rotation.y) && std::isfinite(pose.rotation.z))
            << "frame " << pose.frame;
    }
}

// Only frames spent wholly inside one step are measured: the frame that ends a step stops on its end
// point and covers less. Speeds are per second of scaled time.
TEST_P(LevelRouteTest, FloorRunsAtTheAuthoredSpeedWallsAtOnePointSixTimesItAndJumpsAtTheirArcsPace) {
    const float speed = AuthoredSpeed();
    int floorFrames = 0;
    int wallFrames = 0;
    int jumpFrames = 0;
    // The poses outlive the loop: a range-for keeps only its outermost temporary alive.
    const std::vector<Pose> poses = Travel();
    for (const StepFrame& frame : StepFrames(poses)) {
        if (frame.endsStep) {
            continue;
        }
        const Waypoint& segment = *frame.segment;
        float expected = speed;
        if (segment.Trajectory() == TrajectoryType::JumpCurve) {
            const std::vector<game::Subpoint>& path = segment.PathToNext();
            expected = glm::distance(path[frame.step + 1].Position(), path[frame.step].Position()) /
                       segment.TrajectoryTimeStep();
            ++jumpFrames;
        } else if (IsWall(segment.Surface())) {
            expected = speed * WallSpeedFactor;
            ++wallFrames;
        } else {
            ++floorFrames;
        }
        EXPECT_NEAR(glm::distance(frame.pose->position, frame.before->position),
                    expected * static_cast<float>(frame.pose->scaledDelta), StepTolerance)
            << "frame " << frame.pose->frame << " on '" << segment.Object().Path() << "', step "
            << frame.step;
    }
    EXPECT_GT(floorFrames, 0);
    EXPECT_GT(wallFrames, 0);
    EXPECT_GT(jumpFrames, 0);
}

// A jump step lasts its time step, so the frame that ends it is the first whose end reaches that time.
TEST_P(LevelRouteTest, EveryJumpStepEndsInTheFrameThatCompletesOneTimeStep) {
    int framesInStep = 0;
    int jumpSteps = 0;
    // The poses outlive the loop: a range-for keeps only its outermost temporary alive.
    const std::vector<Pose> poses = Travel();
    for (const StepFrame& frame : StepFrames(poses)) {
        ++framesInStep;
        if (!frame.endsStep) {
            continue;
        }
        if (frame.segment->Trajectory() == TrajectoryType::JumpCurve) {
            ++jumpSteps;
            const double timeStep = frame.segment->TrajectoryTimeStep();
            EXPECT_EQ(framesInStep, static_cast<int>(std::ceil(timeStep / FrameTime - 1e-3)))
                << "step " << frame.step << " of '" << frame.segment->Object().Path() << "'";
        }
        framesInStep = 0;
    }
    EXPECT_GT(jumpSteps, 0);
}

// A wall run is a row of segments on the same wall; the view rolls toward that wall until its end.
// Each floor segment turns the roll back out of the view by its end.
TEST_P(LevelRouteTest, TheViewRollsTowardEachWallAndLevelsOutOnTheFloor) {
    const std::vector<Pose> poses = Travel();
    int wallRuns = 0;
    for (std::size_t f = 1; f + 1 < poses.size(); ++f) {
        const Waypoint* segment = poses[f].segment;
        const Waypoint* next = poses[f + 1].segment;
        if (segment == next || segment->Trajectory() == TrajectoryType::JumpCurve) {
            continue;
        }
        const float roll = Roll(poses[f].rotation);
        if (!IsWall(segment->Surface())) {
            EXPECT_NEAR(roll, 0.0f, RollTolerance) << "at the end of '" << segment->Object().Path() << "'";
        } else if (next->Surface() != segment->Surface() || next->Trajectory() == TrajectoryType::JumpCurve) {
            ++wallRuns;
            EXPECT_NEAR(roll, WallSide(segment->Surface()) * WallRoll, RollTolerance)
                << "at the end of the wall run on '" << segment->Object().Path() << "'";
        }
    }
    EXPECT_GT(wallRuns, 0);
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, LevelRouteTest,
                         ::testing::Values(LevelCase{"Level01", 1}, LevelCase{"Level02", 2},
                                           LevelCase{"Level03", 3}, LevelCase{"Level04", 4},
                                           LevelCase{"Level05", 5}, LevelCase{"Level06", 6},
                                           LevelCase{"Level07", testing_support::ShippedBuildIndex("Level07.json")},
                                           LevelCase{"Level08", testing_support::ShippedBuildIndex("Level08.json")},
                                           LevelCase{"Level09", testing_support::ShippedBuildIndex("Level09.json")},
                                           LevelCase{"Level10", testing_support::ShippedBuildIndex("Level10.json")}),
                         testing_support::CaseName{});

}  // namespace
