#include <gtest/gtest.h>

#include "camera/LightRotation.h"
#include "flow/EventsManager.h"
#include "support/GameTestEngine.h"

namespace {

using platform::math::Angle;
using platform::math::FromEuler;

// A light loaded from scene data, with the hub beside it.
class LightRotationTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;

    platform::SceneObject& LoadLight(const std::string& start, const std::string& final, float speed) {
        const auto file = world.folder.Write(
            "light.json", R"({"objects": [{"name": "Hub", "components": [{"type": "EventsManager"}]},
              {"name": "Light", "components": [{"type": "LightRotation", "_startRotation": )" +
                              start + R"(, "_finalRotation": )" + final + R"(, "_rotationSpeed": )" +
                              std::to_string(speed) + "}]}]}");
        platform::LoadErrors errors;
        EXPECT_TRUE(world.engine->Scenes().LoadFileNow(file, errors)) << errors.Format();
        world.Frames(1);
        return *world.engine->Scenes().ActiveScene()->Find("Light");
    }
};

TEST_F(LightRotationTest, TheLightHoldsItsStartUntilTheFirstTapThenEasesToTheFinalOrientation) {
    platform::SceneObject& light = LoadLight("[50, -30, 0]", "[50, 150, 0]", 3.0f);
    world.Frames(30);
    EXPECT_EQ(Angle(light.GetTransform().Rotation(), FromEuler({50, -30, 0})), 0.0f);
    game::EventsManager::Instance->FirstTap();
    world.Frames(1);
    const float afterOneFrame = Angle(light.GetTransform().Rotation(), FromEuler({50, 150, 0}));
    // The two orientations are 180 degrees apart; one frame closes 5 % of the blend.
    EXPECT_LT(afterOneFrame, 178.0f);
    EXPECT_GT(afterOneFrame, 100.0f);
    world.Frames(600);
    EXPECT_EQ(Angle(light.GetTransform().Rotation(), FromEuler({50, 150, 0})), 0.0f);
    EXPECT_EQ(world.engine->Routines().RunningCount(), 0u);
}

TEST_F(LightRotationTest, EqualStartAndFinalOrientationsNeverMoveTheLight) {
    platform::SceneObject& light = LoadLight("[20, 10, 0]", "[20, 10, 0]", 3.0f);
    const platform::Quat before = light.GetTransform().Rotation();
    game::EventsManager::Instance->FirstTap();
    EXPECT_EQ(world.engine->Routines().RunningCount(), 0u);
    EXPECT_EQ(light.GetTransform().Rotation(), before);
}

TEST_F(LightRotationTest, ALightDisabledBeforeTheFirstTapNeverTurnsEvenWhenEnabledAgain) {
    platform::SceneObject& light = LoadLight("[50, -30, 0]", "[50, 150, 0]", 3.0f);
    auto* rotation = light.GetComponent<game::LightRotation>();
    rotation->SetEnabled(false);
    rotation->SetEnabled(true);
    game::EventsManager::Instance->FirstTap();
    world.Frames(60);
    EXPECT_EQ(Angle(light.GetTransform().Rotation(), FromEuler({50, -30, 0})), 0.0f);
}

}  // namespace
