/*
 * Drives a light through the event hub's first tap and checks the turn that follows: when it
 * begins, how far one frame takes it, where it ends, and that its routine is gone afterwards. A
 * second, parameterised fixture switches the light off and on before the tap and counts routine
 * starts in the trace. LoadLight must come before any use of the hub's Instance, since the loaded
 * scene contains the hub.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "camera/LightRotation.h"
#include "flow/EventsManager.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"

namespace {

using platform::math::Angle;
using platform::math::FromEuler;

// A light loaded from scene data, with the hub beside it.
class LightRotationTest : public ::testing::Test {
protected:
    std::ostringstream trace;  // outlives the engine, which may write to it until it is destroyed
    testing_support::GameTestEngine world;

    // The start and final orientations are spliced in as JSON text, so callers pass complete
    // arrays such as "[50, -30, 0]". The reference belongs to the active scene and is valid only
    // while the light lives there.
    platform::SceneObject& LoadLight(const std::string& start, const std::string& final, float speed) {
        const auto file = world.folder.Write(
            "light.json", R"({"objects": [{"name": "Hub", "components": [{"type": "EventsManager"}]},
              {"name": "Light", "components": [{"type": "LightRotation", "_startRotation": )" +
                              start + R"(, "_finalRotation": )" + final + R"(, "_rotationSpeed": )" +
                              std::to_string(speed) + "}]}]}");
        platform::LoadErrors errors;
        // EXPECT stands here because the fatal ASSERT forms need a function returning void.
        EXPECT_TRUE(world.engine->Scenes().LoadFileNow(file, errors)) << errors.Format();
        // One frame lets the loaded components start before a test acts on them.
        world.Frames(1);
        return *world.engine->Scenes().ActiveScene()->Find("Light");
    }
};

TEST_F(LightRotationTest, TheLightHoldsItsStartUntilTheFirstTapThenEasesToTheFinalOrientation) {
    platform::SceneObject& light = LoadLight("[50, -30, 0]", "[50, 150, 0]", 3.0f);
    world.Frames(30);
    // An exact 0 is reasonable because Angle reads a very small turn as none.
    EXPECT_EQ(Angle(light.GetTransform().Rotation(), FromEuler({50, -30, 0})), 0.0f);
    game::EventsManager::Instance->FirstTap();
    world.Frames(1);
    const float afterOneFrame = Angle(light.GetTransform().Rotation(), FromEuler({50, 150, 0}));
    // The two orientations are 180 degrees apart; one frame closes 5 % of the blend.
    EXPECT_LT(afterOneFrame, 178.0f);
    // Closing 5 % of 180 degrees takes off 9 and leaves 171, between the two bounds; a light that
    // jumped to its end would leave 0.
    EXPECT_GT(afterOneFrame, 100.0f);
    world.Frames(600);
    EXPECT_EQ(Angle(light.GetTransform().Rotation(), FromEuler({50, 150, 0})), 0.0f);
    // The routine has to end by itself on arrival, not keep running with nothing left to turn.
    EXPECT_EQ(world.engine->Routines().RunningCount(), 0u);
}

TEST_F(LightRotationTest, EqualStartAndFinalOrientationsNeverMoveTheLight) {
    platform::SceneObject& light = LoadLight("[20, 10, 0]", "[20, 10, 0]", 3.0f);
    const platform::Quat before = light.GetTransform().Rotation();
    game::EventsManager::Instance->FirstTap();
    // Checked before any frame runs, so this shows that the tap leaves no routine behind, not
    // merely that one finished quickly.
    EXPECT_EQ(world.engine->Routines().RunningCount(), 0u);
    EXPECT_EQ(light.GetTransform().Rotation(), before);
}

// Each first tap a light hears restarts its turn, so the trace counts how often it heard the tap.
struct ListeningCase {
    const char* name;
    void (*between)(game::LightRotation& rotation);  // done to the started light before the tap
    int startsAfterTheTap;
};

// GoogleTest uses this to print the parameter by name; otherwise it would dump the struct's raw
// bytes, pointers included.
void PrintTo(const ListeningCase& listening, std::ostream* out) {
    *out << listening.name;
}

// LightRotationTest already derives from ::testing::Test, so only the parameter interface is
// added; TestWithParam would bring in a second Test base.
class LightRotationListeningTest : public LightRotationTest,
                                   public ::testing::WithParamInterface<ListeningCase> {};

TEST_P(LightRotationListeningTest, TheLightHearsTheFirstTapOnceWhileEnabled) {
    platform::SceneObject& light = LoadLight("[50, -30, 0]", "[50, 150, 0]", 3.0f);
    // The stream opens before the light is switched, so a turn started by enabling alone would be
    // counted as well.
    world.engine->GetTrace().OpenStream(trace);
    world.engine->GetTrace().SetKinds({"routine"});
    GetParam().between(*light.GetComponent<game::LightRotation>());

    game::EventsManager::Instance->FirstTap();
    world.Frames(1);
    // Flushed first, so that records still held back reach the string before it is read.
    world.engine->GetTrace().Flush();

    int starts = 0;
    std::istringstream lines(trace.str());
    for (std::string line; std::getline(lines, line);) {
        // The match is on literal text: "what" must directly follow "routine" with no spaces, so a
        // change in the record's layout would bring the count to 0.
        starts += line.find(R"("routine":"Rotation","what":"start")") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(starts, GetParam().startsAfterTheTap) << trace.str();
    // A single frame is enough to tell, as the first step already turns the light by several
    // degrees.
    const bool turned = Angle(light.GetTransform().Rotation(), FromEuler({50, -30, 0})) > 0.0f;
    EXPECT_EQ(turned, GetParam().startsAfterTheTap > 0);
}

INSTANTIATE_TEST_SUITE_P(
    LightRotation, LightRotationListeningTest,
    ::testing::Values(ListeningCase{"Untouched", [](game::LightRotation&) {}, 1},
                      ListeningCase{"Disabled", [](game::LightRotation& r) { r.SetEnabled(false); }, 0},
                      ListeningCase{"DisabledAndEnabledAgain",
                                    [](game::LightRotation& r) {
                                        r.SetEnabled(false);
                                        r.SetEnabled(true);
                                    },
                                    1},
                      ListeningCase{"EnabledAgainTwice",
                                    [](game::LightRotation& r) {
                                        // Two rounds expose listeners that pile up: if each
                                        // enabling added one and disabling removed none, the tap
                                        // would start the turn three times.
                                        for (int i = 0; i < 2; ++i) {
                                            r.SetEnabled(false);
                                            r.SetEnabled(true);
                                        }
                                    },
                                    1},
                      ListeningCase{"ObjectDeactivatedAndActivatedAgain",
                                    [](game::LightRotation& r) {
                                        // Switches the whole object, not the component, which has
                                        // to leave the light listening exactly once too.
                                        r.Object().SetActive(false);
                                        r.Object().SetActive(true);
                                    },
                                    1}),
    testing_support::CaseName());

}  // namespace
