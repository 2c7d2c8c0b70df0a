/*
 * Flies a camera and its axis from a raised pose to a default pose in simulated frames, then
 * checks where they land, in which frames the two actions start, and that no routine is left
 * running. Each test works in a fixed order: it writes the poses through the rig's objects, calls
 * MakeOrbit, which puts the camera in the raised pose at once, and only then starts the flight,
 * which advances as the world steps frames. ActionLog turns the starts into strings that can be
 * compared as one list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/SpiralCameraContoller.h"
#include "support/CaseName.h"
#include "support/OrbitRig.h"

namespace {

using game::CustomCoroutine;
using game::SpiralCameraContoller;
using platform::Quat;
using platform::Vec3;

// An action owner that notes the frame in which each of its actions starts.
class ActionLog : public platform::Behaviour {
public:
    // One entry per start, in order, as name@frame, so an action started twice would show as an
    // additional entry.
    std::vector<std::string> starts;

    // Both actions finish without yielding, so the entry carries the frame in which the body runs
    // and the action adds nothing to RunningCount afterwards.
    platform::Routine Begin() {
        starts.push_back("begin@" + std::to_string(GetTime().FrameCount()));
        co_return;
    }
    platform::Routine Ending() {
        starts.push_back("ending@" + std::to_string(GetTime().FrameCount()));
        co_return;
    }
};

class SpiralCameraTest : public ::testing::Test {
protected:
    // Must stay the first member: the rig and the action log are built from it, and members are
    // initialised in declaration order and destroyed in reverse.
    testing_support::GameTestEngine world;
    testing_support::OrbitRig rig{world};
    platform::SceneObject& axis = rig.axis;
    platform::SceneObject& camera = rig.camera;
    platform::SceneObject& raisedCamera = rig.raisedCamera;
    platform::SceneObject& raisedAxis = rig.raisedAxis;
    platform::SceneObject& defaultCamera = rig.defaultCamera;
    platform::SceneObject& defaultAxis = rig.defaultAxis;
    ActionLog& actions = world.Create("Actions").AddComponent<ActionLog>();
    CustomCoroutine<> begin{actions, &ActionLog::Begin, "Begin"};
    CustomCoroutine<> ending{actions, &ActionLog::Ending, "Ending"};
    // Null until MakeOrbit has run; Fly dereferences it.
    SpiralCameraContoller* orbit = nullptr;

    void MakeOrbit(float axisSpeed, float cameraSpeed) { orbit = &rig.Build(axisSpeed, cameraSpeed); }

    // The flight gets pointers to fixture members, which live until the test ends and so outlast
    // every frame it runs.
    void Fly() {
        orbit->StartRoutine(orbit->SetCameraPosition(&defaultCamera, &defaultAxis, &begin, &ending));
    }
};

TEST_F(SpiralCameraTest, TheLevelOpensInTheRaisedPoseWithoutAFlight) {
    raisedCamera.GetTransform().SetLocalPosition({0, 8, -6});
    raisedAxis.GetTransform().SetLocalEulerAngles({0, 40, 0});
    camera.GetTransform().SetLocalEulerAngles({30, 0, 0});
    MakeOrbit(2, 2);
    // No frame has been stepped yet, so this pose can only come from building the orbit.
    EXPECT_EQ(camera.GetTransform().LocalPosition(), Vec3(0, 8, -6));
    EXPECT_FLOAT_EQ(
        platform::math::Angle(axis.GetTransform().LocalRotation(), platform::math::FromEuler({0, 40, 0})), 0);
    // The camera's own rotation stays as authored until a flight snaps.
    EXPECT_FLOAT_EQ(
        platform::math::Angle(camera.GetTransform().LocalRotation(), platform::math::FromEuler({30, 0, 0})),
        0);
}

TEST_F(SpiralCameraTest, AFlightStartsEachActionOnceAtItsThresholdAndSnapsOntoTheTarget) {
    raisedCamera.GetTransform().SetLocalPosition({0, 10, -10});
    raisedAxis.GetTransform().SetLocalEulerAngles({0, 90, 0});
    defaultCamera.GetTransform().SetLocalPosition({0, 1.6f, -2});
    defaultCamera.GetTransform().SetLocalEulerAngles({10, 0, 0});
    MakeOrbit(3, 3);
    Fly();
    // After 300 frames 0.95^300 leaves about 2e-7 of the way, so the snap is long past.
    world.Frames(300);
    // 3 × 1/60 closes 5 % a frame: 0.95^6 < 0.75 and 0.95^59 < 0.05. The flight began in frame 1.
    EXPECT_EQ(actions.starts, (std::vector<std::string>{"begin@6", "ending@59"}));
    // Easing by a fraction of the rest would always leave a remainder; exact equality holds
    // because the flight ends by assigning the target pose.
    EXPECT_EQ(camera.GetTransform().LocalPosition(), defaultCamera.GetTransform().LocalPosition());
    EXPECT_EQ(
        platform::math::Angle(camera.GetTransform().LocalRotation(), platform::math::FromEuler({10, 0, 0})),
        0);
    EXPECT_EQ(axis.GetTransform().LocalRotation(), defaultAxis.GetTransform().LocalRotation());
    EXPECT_EQ(world.engine->Routines().RunningCount(), 0u);
}

// The start pose goes to the raised objects, while the default pose keeps its initial values as
// the target.
struct ShortFlight {
    const char* name;
    Vec3 cameraStart;
    Vec3 axisStartEuler;
    // Used for both axis and camera. One frame closes speed × 1/60 of the rest: 3 gives 0.05, 60
    // gives 1.
    float speed;
    std::vector<std::string> expected;
};

class SpiralCameraCaseTest : public SpiralCameraTest, public ::testing::WithParamInterface<ShortFlight> {};

TEST_P(SpiralCameraCaseTest, StartsTheActionsItsRatiosAllow) {
    const ShortFlight& c = GetParam();
    raisedCamera.GetTransform().SetLocalPosition(c.cameraStart);
    raisedAxis.GetTransform().SetLocalEulerAngles(c.axisStartEuler);
    MakeOrbit(c.speed, c.speed);
    Fly();
    // Enough for the longest case: 0.95^200 is about 3.5e-5, which leaves 60 degrees at roughly
    // 0.002.
    world.Frames(200);
    EXPECT_EQ(actions.starts, c.expected);
    EXPECT_EQ(camera.GetTransform().LocalPosition(), defaultCamera.GetTransform().LocalPosition());
    EXPECT_EQ(world.engine->Routines().RunningCount(), 0u);
}

// 0/0 gives NaN, and an ordered comparison with NaN is false, hence the two empty lists. In
// ShortAndSlow 0.95^59 would leave 0.00485 units and 0.0485 degrees, both under the offsets with
// which AlreadyThere snaps at once, so that flight ends before the ending ratio is reached.
INSTANTIATE_TEST_SUITE_P(
    Flights, SpiralCameraCaseTest,
    ::testing::Values(
        // Already within the snap tolerances: snaps in its first step, starts nothing.
        ShortFlight{"AlreadyThere", {0.005f, 0, 0}, {0, 0.05f, 0}, 3, {}},
        // Only the axis turns: the distance ratio is 0/0 and never passes a threshold.
        ShortFlight{"OnlyTheAxis", {0, 0, 0}, {0, 60, 0}, 3, {}},
        // Only the camera moves: the angle ratio is 0/0.
        ShortFlight{"OnlyTheCamera", {0, 5, -5}, {0, 0, 0}, 3, {}},
        // Short and slow: 0.1 units and 1 degree closing 5 % a frame snaps before the ending ratio.
        ShortFlight{"ShortAndSlow", {0.1f, 0, 0}, {0, 1, 0}, 3, {"begin@6"}},
        // Speed × delta ≥ 1: lands in one step, both actions in that step, begin first.
        ShortFlight{"OneStep", {0, 5, -5}, {0, 60, 0}, 60, {"begin@1", "ending@1"}}),
    testing_support::CaseName());

TEST_F(SpiralCameraTest, AbsentActionsAreSkippedAndTheFlightStillLands) {
    raisedCamera.GetTransform().SetLocalPosition({0, 10, -10});
    raisedAxis.GetTransform().SetLocalEulerAngles({0, 90, 0});
    // At this speed the first step covers the whole way, so both thresholds are passed with null
    // actions and three frames are enough.
    MakeOrbit(60, 60);
    orbit->StartRoutine(orbit->SetCameraPosition(&defaultCamera, &defaultAxis, nullptr, nullptr));
    world.Frames(3);
    EXPECT_EQ(camera.GetTransform().LocalPosition(), Vec3(0));
    EXPECT_EQ(world.engine->Routines().RunningCount(), 0u);
}

}  // namespace
