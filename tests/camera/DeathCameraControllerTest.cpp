#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "camera/DeathCameraController.h"
#include "support/GameTestEngine.h"

namespace {

using platform::math::Angle;
using platform::math::FromEuler;

// The main camera at (0, 0, 5) looking along +z, the hero's death view point at (0, 0, 10) turned
// 90 degrees to the right.
class DeathCameraControllerTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;
    platform::SceneObject* camera = nullptr;
    platform::SceneObject* view = nullptr;
    game::DeathCameraController* controller = nullptr;
    float step = 0.0f;  // the fixed physics step, seconds of scaled time

    void SetUp() override {
        const auto file = world.folder.Write("death.json", R"({"objects": [
          {"name": "Main Camera", "position": [0, 0, 5], "components": [{"type": "Camera", "_mainCamera": true}]},
          {"name": "View", "position": [0, 0, 10], "rotation": [0, 90, 0]},
          {"name": "Death Camera", "components": [{"type": "DeathCameraController"}]}]})");
        platform::LoadErrors errors;
        ASSERT_TRUE(world.engine->Scenes().LoadFileNow(file, errors)) << errors.Format();
        world.Frames(1);
        camera = world.engine->Scenes().ActiveScene()->Find("Main Camera");
        view = world.engine->Scenes().ActiveScene()->Find("View");
        controller = world.engine->Scenes()
                         .ActiveScene()
                         ->Find("Death Camera")
                         ->GetComponent<game::DeathCameraController>();
        step = world.engine->GetTime().FixedDeltaTime();
    }
};

TEST_F(DeathCameraControllerTest, TheAttachClosesItsShareOfTheDistanceAtOnceButHardlyTurnsAtFirst) {
    controller->AttachCoroutine()->Start(view, 15.0f, 3.0f);
    world.Frames(1, step);  // exactly one physics step
    EXPECT_NEAR(camera->GetTransform().Position().z, 5.0f + 5.0f * 15.0f * step, 1e-4f);
    // The turning rate starts at 0: the first update turns by 2 × step² of the 90 degrees, too
    // little for the rotation angle helper, which reads such a turn as none; the forward axis shows it.
    const float turned = glm::radians(90.0f * 2.0f * step * step);
    EXPECT_NEAR(camera->GetTransform().Forward().x, std::sin(turned), 1e-5f);
    EXPECT_TRUE(controller->AttachCoroutine()->IsProcessing());
}

TEST_F(DeathCameraControllerTest, InSlowMotionTheAttachKeepsItsRealTimePace) {
    world.engine->GetTime().SetTimeScale(0.2f);
    controller->AttachCoroutine()->Start(view, 1.0f, 3.0f);
    world.Frames(1, step / 0.2f);  // the real time of one physics step
    // One step stands for step / 0.2 seconds of real time, and the camera closes that share.
    EXPECT_NEAR(camera->GetTransform().Position().z, 5.0f + 5.0f * step / 0.2f, 1e-4f);
}

TEST_F(DeathCameraControllerTest, TheAttachFollowsAMovingViewPointWithoutEnd) {
    controller->AttachCoroutine()->Start(view, 15.0f, 3.0f);
    world.Frames(120);
    view->GetTransform().SetPosition({0, 0, 20});
    world.Frames(1);
    EXPECT_GT(camera->GetTransform().Position().z, 10.0f);
    EXPECT_LT(camera->GetTransform().Position().z, 20.0f);
    world.Frames(300);
    EXPECT_NEAR(camera->GetTransform().Position().z, 20.0f, 1e-3f);
    EXPECT_TRUE(controller->AttachCoroutine()->IsProcessing());
}

TEST_F(DeathCameraControllerTest, TheMoveLandsExactlyOnItsPointAndEnds) {
    controller->MoveCoroutine()->Start({0.0f, 0.0f, 5.5f}, 1.0f);
    world.Frames(10);
    EXPECT_TRUE(controller->MoveCoroutine()->IsProcessing());
    world.Frames(30);
    EXPECT_EQ(camera->GetTransform().LocalPosition(), platform::Vec3(0.0f, 0.0f, 5.5f));
    EXPECT_FALSE(controller->MoveCoroutine()->IsProcessing());
}

TEST_F(DeathCameraControllerTest, TheRotateStopsWithinOneDegreeWithoutSnapping) {
    const platform::Quat target = FromEuler({0, 90, 0});
    controller->RotateCoroutine()->Start(target, 5.0f);
    world.Frames(600);
    EXPECT_FALSE(controller->RotateCoroutine()->IsProcessing());
    const float left = Angle(camera->GetTransform().LocalRotation(), target);
    EXPECT_GT(left, 0.0f);
    EXPECT_LE(left, game::DeathCameraController::ArrivalAngle);
}

}  // namespace
