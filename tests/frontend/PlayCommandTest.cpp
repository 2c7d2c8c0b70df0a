/*
 * Drives the `play` command as a whole program on the fixture assets and judges it by what it
 * leaves behind: exit status, standard error, PNG files and JSON-lines traces. A test that starts
 * the program makes its own temporary folder, builds the arguments, runs it, and only then reads
 * the files back. Windowed runs select SDL's offscreen driver, so they need no display. The last
 * test starts no program and calls ParsePlayOptions directly, checking accepted values and the
 * wording of refusals.
 */
#include "app/PlayCommand.h"


#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/FrontendFixture.h"
#include "platform/data/AssetLibrary.h"
#include "platform/io/JsonFile.h"
#include "platform/render/Picture.h"
#include "support/ProgramRun.h"

namespace app {
namespace {

using frontend_testing::FixtureAssets;

using Outcome = testing_support::ProgramOutcome;
using testing_support::ReadFile;

// Runs `stillshot play` on the frontend fixtures with the environment settings given first
// ("SDL_VIDEODRIVER=offscreen", "-u DISPLAY").
Outcome Play(const testing_support::TemporaryFolder& folder, const std::vector<std::string>& environment,
             const std::vector<std::string>& args) {
    // The command name and the asset folder come first, so callers pass only the options that
    // differ from test to test.
    std::vector<std::string> all{"play", "--assets", FixtureAssets.string()};
    all.insert(all.end(), args.begin(), args.end());
    return testing_support::RunProgram(all, folder, environment);
}

// Keeps the order of the file, one JSON value a line, so tests can tell by index which record was
// written first.
std::vector<platform::Json> Records(const std::filesystem::path& trace) {
    return testing_support::JsonLines(testing_support::ReadFile(trace));
}

const std::vector<std::string> Offscreen{"SDL_VIDEODRIVER=offscreen"};

// Whole PNG files are compared, so the simulation, the drawing and the encoding must all repeat
// byte for byte.
TEST(PlayCommand, TakesTheSamePictureOnEveryRunAndADifferentOneLater) {
    testing_support::TemporaryFolder folder;
    const auto shot = [&](const std::string& name, const std::string& at) {
        const auto file = folder.Path() / name;
        const Outcome outcome =
            Play(folder, Offscreen, {"--scene", "1", "--screenshot", file.string(), "--at", at});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return ReadFile(file);
    };
    const std::string first = shot("first.png", "1");
    const std::string again = shot("again.png", "1");
    const std::string earlier = shot("earlier.png", "0.5");
    // Two empty strings would be equal too, so the comparison below proves something only once the
    // first file is known to hold bytes.
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == again) << "the particles of a picture at 1 s fall the same way on every run";
    EXPECT_FALSE(first == earlier) << "the particles move between 0.5 s and 1 s";
}

// 270x480 is half the default 540x960 each way, so the size checks fail if `--window` is ignored.
TEST(PlayCommand, WritesAPictureOfTheWindowSizeShowingTheScene) {
    testing_support::TemporaryFolder folder;
    const auto file = folder.Path() / "shapes.png";
    const Outcome outcome =
        Play(folder, Offscreen,
             {"--scene", "0", "--window", "270x480", "--screenshot", file.string(), "--at", "0.1"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // The library is rooted at the temporary folder, so the picture is loaded by its bare name.
    platform::AssetLibrary library(folder.Path());
    platform::LoadErrors errors;
    const auto picture = library.Load<platform::Picture>("shapes.png", errors);
    ASSERT_NE(picture, nullptr) << errors.Format();
    ASSERT_EQ(picture->Width(), 270);
    ASSERT_EQ(picture->Height(), 480);
    // The red box stands where the camera looks: the middle of the picture.
    const std::size_t centre = (240u * 270u + 135u) * 4u;
    // Four bytes a pixel, row after row: (240 * 270 + 135) * 4 = 259740 is the red byte of the
    // centre, with green and blue right after it. The bounds are loose because shading may shift
    // the exact colour.
    EXPECT_GT(picture->Pixels()[centre], 180);
    EXPECT_LT(picture->Pixels()[centre + 1], 40);
    EXPECT_LT(picture->Pixels()[centre + 2], 40);
}

// Scene and time are the same in both runs, so the flag alone can account for a difference. This
// leans on pictures being repeatable, which the first test checks.
TEST(PlayCommand, OverlayFlagDrawsTheRouteOverThePicture) {
    testing_support::TemporaryFolder folder;
    const auto shot = [&](const std::string& name, std::vector<std::string> extra) {
        const auto file = folder.Path() / name;
        // `--scene` takes the path of a scene file here, where other tests give a number.
        std::vector<std::string> args{"--scene", (FixtureAssets / "scenes" / "Route.json").string(),
                                      "--screenshot", file.string(), "--at", "0.1"};
        args.insert(args.end(), extra.begin(), extra.end());
        const Outcome outcome = Play(folder, Offscreen, args);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return ReadFile(file);
    };
    const std::string plain = shot("plain.png", {});
    const std::string overlaid = shot("overlaid.png", {"--overlay"});
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(overlaid.empty());
    EXPECT_FALSE(plain == overlaid);
}

TEST(PlayCommand, FeedsTheInputScriptToTheWindowedGame) {
    testing_support::TemporaryFolder folder;
    const auto input = folder.Write("tap.json", R"([{"at": 0.5, "click": "Canvas/Tap Surface"}])");
    const auto trace = folder.Path() / "trace.jsonl";
    const Outcome outcome =
        Play(folder, Offscreen,
             {"--scene", "2", "--input", input.string(), "--trace", trace.string(), "--trace-kinds",
              "text,end", "--screenshot", (folder.Path() / "t.png").string(), "--at", "1"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<platform::Json> records = Records(trace);
    // `--trace-kinds` leaves only the text and end records, which makes an exact count possible.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["kind"], "text");
    EXPECT_EQ(records[0]["value"], "tapped");
    // At 60 frames a second the click at 0.5 s falls in frame 30, and the picture at 1 s ends the
    // run after 60 frames.
    EXPECT_EQ(records[0]["frame"], 30);
    EXPECT_EQ(records[1]["kind"], "end");
    EXPECT_EQ(records[1]["frames"], 60);
}

// Both commands feed the script inside the frame, so a tap and what it logs carry the same frame
// and clock in either trace; the click on a missing element logs an error in that frame too.
TEST(PlayCommand, AScriptedTapLandsInTheSameFrameAsInAHeadlessRun) {
    testing_support::TemporaryFolder folder;
    const auto input = folder.Write(
        "tap.json", R"([{"at": 1.5, "click": "Canvas/Tap Surface"}, {"at": 1.5, "click": "Canvas/Nowhere"}])");
    // Both commands get these same options, so the two runs differ only in how their length is
    // given: `--seconds 2` for one, a picture at 2 s for the other.
    const std::vector<std::string> shared{"--assets", FixtureAssets.string(), "--scene", "2", "--input",
                                          input.string(), "--trace-kinds", "text,log"};
    const auto ran = folder.Path() / "run.jsonl";
    std::vector<std::string> runArgs{"run", "--seconds", "2", "--trace", ran.string()};
    runArgs.insert(runArgs.end(), shared.begin(), shared.end());
    const Outcome run = testing_support::RunProgram(runArgs, folder);
    ASSERT_EQ(run.status, 0) << run.err;

    const auto played = folder.Path() / "play.jsonl";
    std::vector<std::string> playArgs{"play", "--screenshot", (folder.Path() / "t.png").string(), "--at", "2",
                                      "--trace", played.string()};
    playArgs.insert(playArgs.end(), shared.begin(), shared.end());
    // Calls RunProgram rather than Play, since the shared options already name the asset folder.
    const Outcome play = testing_support::RunProgram(playArgs, folder, Offscreen);
    ASSERT_EQ(play.status, 0) << play.err;

    const std::vector<platform::Json> records = Records(ran);
    ASSERT_EQ(records.size(), 2u);
    // The script lists the missing element second, yet its record comes first: the lookup fails
    // while the input is applied, before the UI handles the tap.
    EXPECT_EQ(records[0]["kind"], "log") << "the missing element, found as the input is applied";
    EXPECT_EQ(records[1]["kind"], "text") << "the tap, handled by the UI later in the frame";
    for (const platform::Json& record : records) {
        // 1.5 s at 60 frames a second is frame 90.
        EXPECT_EQ(record["frame"], 90) << record.dump();
    }
    // Compares entire records, clock and text included, so the checks made above on the headless
    // trace hold for the windowed one as well.
    EXPECT_EQ(Records(played), records);
}

// Without a runtime folder the display drivers SDL probes complain on standard error; only the
// program's own line is shown.
TEST(PlayCommand, WithNoDisplaySaysSoInOneLineAndRunsHeadless) {
    testing_support::TemporaryFolder folder;
    const auto trace = folder.Path() / "trace.jsonl";
    // Each `-u` removes a variable, so a display or driver set where the tests run cannot give the
    // program a window after all.
    const Outcome outcome =
        Play(folder, {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", "-u", "XDG_RUNTIME_DIR"},
             {"--scene", "0", "--seconds", "0.25", "--trace", trace.string(), "--trace-kinds", "end"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    ASSERT_EQ(testing_support::Lines(outcome.err).size(), 1u) << outcome.err;
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the line begins with this text. What follows it is left open.
    EXPECT_EQ(outcome.err.rfind("stillshot play: no display to open a window on", 0), 0u) << outcome.err;
    const std::vector<platform::Json> records = Records(trace);
    ASSERT_EQ(records.size(), 1u);
    // 0.25 s at 60 frames a second is 15 frames: the fallback still runs for the time asked and
    // writes its trace.
    EXPECT_EQ(records[0]["frames"], 15);
}

TEST(PlayCommand, ReadsItsOwnOptionsBesideThoseOfRun) {
    const PlayOptions defaults = ParsePlayOptions({});
    EXPECT_EQ(defaults.window, platform::Vec2(540.0f, 960.0f));
    EXPECT_FALSE(defaults.fullscreen);
    EXPECT_FALSE(defaults.screenshot);

    // Options of both kinds are mixed on purpose: the scene and the preferences must land in
    // `run`, the rest in the play options themselves, whatever their order.
    const PlayOptions given = ParsePlayOptions({"--window", "300x500", "--fullscreen", "--scene", "2",
                                                "--screenshot", "a.png", "--at", "2.5", "--prefs", "p"});
    EXPECT_EQ(given.window, platform::Vec2(300.0f, 500.0f));
    EXPECT_TRUE(given.fullscreen);
    EXPECT_EQ(given.run.scene, "2");
    EXPECT_EQ(given.screenshot, std::filesystem::path("a.png"));
    EXPECT_DOUBLE_EQ(given.screenshotAt, 2.5);
    EXPECT_EQ(given.run.prefs, std::filesystem::path("p"));

    struct Case {
        std::vector<std::string> args;
        // A fragment the error must contain, not its full text, so the wording around it may
        // change.
        std::string message;
    };
    // Covers options that need each other, options that exclude each other, values out of range or
    // not numeric, a missing value and unknown names.
    const std::vector<Case> wrong{
        {{"--screen", "100x100"}, "--window"},
        {{"--screenshot", "a.png"}, "go together"},
        {{"--at", "1"}, "go together"},
        {{"--screenshot", "a.png", "--at", "-1"}, "--at"},
        {{"--screenshot", "a.png", "--at", "soon"}, "--at"},
        {{"--screenshot", "a.png", "--at", "1", "--seconds", "2"}, "--seconds"},
        {{"--window", "0x10"}, "--window"},
        {{"--window"}, "needs a value"},
        {{"--speed", "2"}, "unknown option"},
    };
    for (const Case& entry : wrong) {
        SCOPED_TRACE(entry.args.front());
        try {
            ParsePlayOptions(entry.args);
            // Reached only if nothing was thrown. It records the failure without leaving the loop,
            // so the remaining cases are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            // Only UsageError is caught; an exception of another type escapes the loop and fails
            // the test.
            EXPECT_NE(error.message.find(entry.message), std::string::npos) << error.message;
        }
    }
}

}  // namespace
}  // namespace app
