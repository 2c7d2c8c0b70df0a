/*
 * Checks how a default speed and a scale become the "Speed" and "SpeedUnscaled" parameters of the
 * weapon animation. The fixture loads one object that carries both the animation and the
 * controller under test, then runs a frame. Tests change speeds through Wrapper and read them
 * through Parameter, so they see what the animation really holds. The parameterized suite runs a
 * table of scales on the same fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "combat/WeaponAnimatorController.h"
#include "platform/anim/AnimationController.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"

namespace {

// The weapon animation fixture declares "Speed" and "SpeedUnscaled" with the default 1.25.
class WeaponAnimatorControllerTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world{STILLSHOT_TEST_FIXTURES "/combat"};
    platform::SceneObject* weapon = nullptr;

    void SetUp() override {
        const auto file = world.folder.Write(
            "weapon.json", R"({"objects": [{"id": "weapon", "name": "Weapon", "components": [
            {"type": "AnimationController", "_animationSet": "Weapon.json"},
            {"type": "WeaponAnimatorController", "_animator": "#weapon"}]}]})");
        platform::LoadErrors errors;
        ASSERT_TRUE(world.engine->Scenes().LoadFileNow(file, errors)) << errors.Format();
        // A frame passes before the tests read the speeds, so the components have started by then.
        world.Frames(1);
        weapon = world.engine->Scenes().ActiveScene()->Find("Weapon");
    }

    game::WeaponAnimatorController& Wrapper() const {
        return *weapon->GetComponent<game::WeaponAnimatorController>();
    }
    float Parameter(const std::string& name) const {
        return weapon->GetComponent<platform::AnimationController>()->GetFloat(name);
    }
};

TEST_F(WeaponAnimatorControllerTest, TheDefaultSpeedIsTheAnimationsSpeedAtStart) {
    EXPECT_FLOAT_EQ(Wrapper().DefaultAnimSpeed(), 1.25f);
    Wrapper().SetSpeedScale(0.2f);
    // 1.25 * 0.2 = 0.25, so the scale works on the speed taken from the animation.
    EXPECT_FLOAT_EQ(Parameter("Speed"), 0.25f);
}

TEST_F(WeaponAnimatorControllerTest, OutOfCombatALocomotionSpeedDrivesBothSpeeds) {
    // No SetInCombat call comes before this: the controller starts out of combat.
    Wrapper().SetDefaultSpeed(2.0f);
    EXPECT_FLOAT_EQ(Parameter("Speed"), 2.0f);
    EXPECT_FLOAT_EQ(Parameter("SpeedUnscaled"), 2.0f);
}

TEST_F(WeaponAnimatorControllerTest, InCombatALocomotionSpeedIsOnlyStoredUntilTheNextScale) {
    Wrapper().SetInCombat(true);
    Wrapper().SetDefaultSpeed(2.0f);
    // Both parameters keep the fixture's 1.25 although the default is now 2.
    EXPECT_FLOAT_EQ(Parameter("Speed"), 1.25f);
    EXPECT_FLOAT_EQ(Parameter("SpeedUnscaled"), 1.25f);
    Wrapper().SetSpeedScale(0.2f);
    // The scale picks up the stored 2: 2 * 0.2 = 0.4, and twice that is 0.8. From the old 1.25
    // they would be 0.25 and 0.5.
    EXPECT_FLOAT_EQ(Parameter("Speed"), 0.4f);
    EXPECT_FLOAT_EQ(Parameter("SpeedUnscaled"), 0.8f);
}

// With a default of 2: "Speed" follows the scale, "SpeedUnscaled" twice that up to the default.
struct ScaleCase {
    const char* name;
    float scale;
    float speed;
    float unscaled;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the struct's namespace;
// failures then show the case's name and not its raw bytes.
void PrintTo(const ScaleCase& scaleCase, std::ostream* out) {
    *out << scaleCase.name;
}

class WeaponAnimatorScaleTest : public WeaponAnimatorControllerTest,
                                public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(WeaponAnimatorScaleTest, TheScaleSetsBothSpeedsFromTheDefault) {
    Wrapper().SetDefaultSpeed(2.0f);
    Wrapper().SetSpeedScale(GetParam().scale);
    EXPECT_FLOAT_EQ(Parameter("Speed"), GetParam().speed);
    EXPECT_FLOAT_EQ(Parameter("SpeedUnscaled"), GetParam().unscaled);
}

// The cap on "SpeedUnscaled" is reached at a scale of 0.5, where 2 * 0.5 * 2 = 2; at 1 the doubled
// value would be 4 and stays at 2.
INSTANTIATE_TEST_SUITE_P(WeaponAnimatorController, WeaponAnimatorScaleTest,
                         ::testing::Values(ScaleCase{"Held", 0.0f, 0.0f, 0.0f},
                                           ScaleCase{"DefaultSlowMotion", 0.2f, 0.4f, 0.8f},
                                           ScaleCase{"DefeatFreeze", 0.1f, 0.2f, 0.4f},
                                           ScaleCase{"HalfTime", 0.5f, 1.0f, 2.0f},
                                           ScaleCase{"NormalTime", 1.0f, 2.0f, 2.0f}),
                         testing_support::CaseName());

}  // namespace
