/*
 * Checks how a scripted click or tap that names an object is turned into a screen point, and why
 * it is refused when there is none. The fixture loads one scene into an engine inside the test,
 * and the lookups return either a point or nothing plus an error text. A last test runs the real
 * program on the same scene and an input script, and follows the presses to the labels their
 * buttons write.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/PointerTargets.h"
#include "support/GameTestEngine.h"

namespace {

using platform::Vec2;
using testing_support::TemporaryFolder;
using testing_support::GameTestEngine;

const std::string Scene = STILLSHOT_TEST_FIXTURES "/ui/scenes/PointerTargets.json";
const std::string Input = STILLSHOT_TEST_FIXTURES "/ui/PointerTargetsInput.json";

class PointerTargetsTest : public ::testing::Test {
protected:
    GameTestEngine world;

    // The screen size is set before the scene loads and one frame runs afterwards, so points are
    // asked of a world already updated at that size. A failed assert leaves only Load, not the
    // test that called it.
    void Load(Vec2 screen) {
        world.engine->SetScreenSize(screen);
        platform::LoadErrors errors;
        ASSERT_TRUE(world.engine->Scenes().LoadFileNow(Scene, errors)) << errors.Format();
        world.Frames(1);
    }
};

TEST_F(PointerTargetsTest, AnElementIsClickedAtTheCentreOfItsScreenRectangle) {
    Load({540, 960});  // half the reference resolution: a canvas unit is half a pixel
    std::string error;
    const auto menu = app::ScreenPointOfElement(*world.engine, "Canvas/Menu", error);
    ASSERT_TRUE(menu.has_value()) << error;
    // 300 × 150 units hanging 50 units below the top edge's centre.
    EXPECT_NEAR(menu->x, 270.0f, 1e-3f);
    // Heights count up from the bottom edge. Taking the 50-unit gap and 75, half the element's
    // height, from 1920 leaves 1795 units, and half of that is 897.5 pixels.
    EXPECT_NEAR(menu->y, (1920.0f - 50.0f - 75.0f) / 2.0f, 1e-3f);
    const auto right = app::ScreenPointOfElement(*world.engine, "Canvas/Right", error);
    ASSERT_TRUE(right.has_value()) << error;
    EXPECT_NEAR(right->x, 405.0f, 1e-3f);
    EXPECT_NEAR(right->y, 480.0f, 1e-3f);
}

TEST_F(PointerTargetsTest, AnObjectIsTappedWhereTheCameraSeesIt) {
    Load({1080, 1920});
    std::string error;
    const auto point = app::ScreenPointOfObject(*world.engine, "Target", "Main Camera", error);
    ASSERT_TRUE(point.has_value()) << error;
    // 2 units right at 10 units depth, on a 60° portrait view: right of the centre, at its height.
    const float halfWidth = 10.0f * std::tan(glm::radians(30.0f)) * 1080.0f / 1920.0f;
    // The 60° angle is the vertical one, so the width follows from 1080 / 1920. halfWidth comes to
    // about 3.25 units, and 2 units to the right are about 332.6 pixels, which puts x near 872.6.
    EXPECT_NEAR(point->x, 540.0f + 2.0f / halfWidth * 540.0f, 1e-2f);
    EXPECT_NEAR(point->y, 960.0f, 1e-2f);
}

TEST_F(PointerTargetsTest, TargetsThatCannotBePressedAreErrorsThatSayWhy) {
    Load({1080, 1920});
    struct Case {
        std::string object;
        std::string camera;  // empty: a click on a UI element
        std::string expected;
    };
    const Case cases[] = {
        {"Canvas/Nowhere", "", "cannot click 'Canvas/Nowhere': no object has that path"},
        {"Canvas/Hidden", "", "cannot click 'Canvas/Hidden': the object is inactive"},
        {"Target", "", "cannot click 'Target': the object is on no live canvas"},
        {"Nowhere", "Main Camera", "cannot tap 'Nowhere': no object has that path"},
        {"Target", "Canvas", "cannot tap 'Target': 'Canvas' is no camera"},
        {"Behind", "Main Camera", "cannot tap 'Behind': it is behind the camera 'Main Camera'"},
    };
    for (const Case& c : cases) {
        std::string error;
        // An empty camera name selects the UI lookup; the others project the object through the
        // named camera.
        const auto point = c.camera.empty()
                               ? app::ScreenPointOfElement(*world.engine, c.object, error)
                               : app::ScreenPointOfObject(*world.engine, c.object, c.camera, error);
        EXPECT_FALSE(point.has_value()) << c.expected;
        EXPECT_EQ(error, c.expected);
    }
    // At x = 40 the target is far beyond the half width of about 3.25 units but not behind the
    // camera, so it must get a different error from the one for 'Behind'.
    world.engine->Scenes().ActiveScene()->Find("Target")->GetTransform().SetPosition({40, 1, 0});
    std::string error;
    EXPECT_FALSE(app::ScreenPointOfObject(*world.engine, "Target", "Main Camera", error).has_value());
    EXPECT_NE(error.find("sees it off the screen"), std::string::npos) << error;
}

// The real program: a scripted click on a UI element and a tap at an object's screen point reach
// the buttons under them, whose call lists write the status label (traced as kind "text").
TEST(PointerTargetsScenario, ScriptedClicksAndTapsReachTheHandlersUnderThem) {
    TemporaryFolder folder;
    const std::string trace = (folder.Path() / "trace.jsonl").string();
    // Single quotes make the shell keep a path with spaces whole. Both output streams are thrown
    // away, which leaves the exit status and the trace file to judge the run by.
    const std::string command = std::string("'") + STILLSHOT_BINARY + "' run --scene '" + Scene +
                                "' --input '" + Input + "' --frames 12 --prefs '" +
                                (folder.Path() / "prefs.json").string() + "' --trace '" + trace +
                                "' --trace-kinds text,log > /dev/null 2>&1";
    // The script also clicks an object that does not exist. That is logged as an error but does
    // not fail the run, so the status is still 0.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::vector<std::string> seen;
    std::ifstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const auto record = nlohmann::json::parse(line);
        // Only text and log records were asked for, so a record that is not text is read as a log
        // line.
        if (record["kind"] == "text") {
            EXPECT_EQ(record["object"], "Canvas/Status");
            seen.push_back(std::to_string(record["frame"].get<int>()) + " " +
                           record["value"].get<std::string>());
        } else {
            // Scripted input is applied between frames, so its log lines carry no frame of their own.
            seen.push_back(record["level"].get<std::string>() + ": " + record["text"].get<std::string>());
        }
    }
    // Comparing the whole list checks the order and the frame numbers, and also that no press
    // reached a second handler.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "error: input: cannot click 'Canvas/Nowhere': no object has that path",
                        "3 menu",
                        "6 right",
                        "9 left",
                        "10 menu",
                    }));
}

}  // namespace
