/*
 * Follows a `--watch` request from its text to the records it leaves in a trace. ParseWatch splits
 * the text, the program refuses requests that are malformed or name an unknown type or property,
 * and accepted ones add a record per frame to a file of JSON lines. The trace tests run the
 * program, pick records out with WatchRecords and compare them with computed motion, with the pose
 * `inspect` prints, with the moment a scene loads, and with a picture run. Records are in frame
 * order, so index k - 1 holds frame k.
 */
#include "app/WatchTrace.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/Options.h"
#include "app/PlayCommand.h"
#include "platform/io/JsonFile.h"
#include "support/CaseName.h"
#include "support/ProgramRun.h"

namespace app {
namespace {

using Json = platform::Json;
using Outcome = testing_support::ProgramOutcome;
using testing_support::JsonLines;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TemporaryFolder;

// A sphere body at (1, 10, 2), turned 30° about y, falling freely under the default gravity with a
// child marker one unit ahead of it along its own forward.
const std::filesystem::path FallingCrate =
    std::filesystem::path(STILLSHOT_TEST_FIXTURES) / "app/FallingCrate.json";

constexpr double Gravity = 9.81;    // world units per second squared, the physics settings' default
constexpr double FixedStep = 0.02;  // seconds, the default fixed step
// Shorter than FixedStep, so some frames run no physics step: frame 1 ends at 0.0167 s with none
// done, frame 2 at 0.0333 s with one.
constexpr double FrameDelta = 1.0 / 60.0;

// `parsed` lists path, type and property in that order; the last two stay empty when only the pose
// is watched.
struct WatchParseCase {
    const char* name;
    std::string text;
    WatchRequest parsed;
};

class WatchParse : public ::testing::TestWithParam<WatchParseCase> {};

TEST_P(WatchParse, SplitsThePathFromTheProperty) {
    EXPECT_EQ(ParseWatch(GetParam().text, "--watch"), GetParam().parsed);
}

// Without a colon the whole text is the path, spaces and slashes included. With several, the last
// one splits: "a:b:RigidBody.velocity" gives the path "a:b", so object names may contain colons
// themselves.
INSTANTIATE_TEST_SUITE_P(Forms, WatchParse,
                         ::testing::Values(WatchParseCase{"Pose", "Crate", {"Crate", "", ""}},
                                           WatchParseCase{"NestedPathWithSpaces",
                                                          "Level Canvas/Level Title",
                                                          {"Level Canvas/Level Title", "", ""}},
                                           WatchParseCase{"Property",
                                                          "Level Manager:LevelManager.CurrentLevel",
                                                          {"Level Manager", "LevelManager", "CurrentLevel"}},
                                           WatchParseCase{"ColonInThePathSplitsAtTheLast",
                                                          "a:b:RigidBody.velocity",
                                                          {"a:b", "RigidBody", "velocity"}}),
                         testing_support::CaseName{});

// `message` is the part after the program's "stillshot: " prefix, without the line end.
struct WatchUsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string message;
};

class WatchUsage : public ::testing::TestWithParam<WatchUsageCase> {};

// A watch that could never be read stops the program before it runs, in one line, with status 2.
// `play` is asked for a picture, the one way it opens a window where there is no display.
TEST_P(WatchUsage, ExitsTwoWithOneLine) {
    TemporaryFolder folder;
    std::vector<std::string> args = GetParam().args;
    // Preferences are directed into the test's folder, so a run neither reads nor changes those of
    // the machine.
    args.insert(args.end(), {"--prefs", (folder.Path() / "prefs.json").string()});
    const Outcome outcome = RunProgram(args, folder, {"SDL_VIDEODRIVER=offscreen"});
    EXPECT_EQ(outcome.status, 2);
    // An exact match, so a second line, such as a usage text, would fail.
    EXPECT_EQ(outcome.err, "stillshot: " + GetParam().message + "\n");
    EXPECT_EQ(outcome.out, "");
}

// The first six cases are wrong in form: no path, or no single Type.Property pair after the colon.
// "RigidBody.velocity.y" is among them, so one axis of a vector can't be watched. The last two are
// well formed and fail only when the names are looked up among the component types and their
// properties.
INSTANTIATE_TEST_SUITE_P(
    Options, WatchUsage,
    ::testing::Values(
        WatchUsageCase{"EmptyPath", {"run", "--watch", ""}, "--watch expects an object path, got ''"},
        WatchUsageCase{"PropertyWithoutPath",
                       {"run", "--watch", ":LevelManager.CurrentLevel"},
                       "--watch expects an object path, got ':LevelManager.CurrentLevel'"},
        WatchUsageCase{"TypeWithoutProperty",
                       {"inspect", "--watch", "Level Manager:LevelManager"},
                       "--watch expects PATH:Type.Property after the ':', got 'Level Manager:LevelManager'"},
        WatchUsageCase{"EmptyType",
                       {"run", "--watch", "Level Manager:.CurrentLevel"},
                       "--watch expects PATH:Type.Property after the ':', got 'Level Manager:.CurrentLevel'"},
        WatchUsageCase{
            "EmptyProperty",
            {"play", "--screenshot", "x.png", "--at", "0", "--watch", "Level Manager:LevelManager."},
            "--watch expects PATH:Type.Property after the ':', got 'Level Manager:LevelManager.'"},
        WatchUsageCase{"TwoDots",
                       {"run", "--watch", "Crate:RigidBody.velocity.y"},
                       "--watch expects PATH:Type.Property after the ':', got 'Crate:RigidBody.velocity.y'"},
        WatchUsageCase{
            "UnknownType",
            {"run", "--watch", "Level Manager:LevelManagr.CurrentLevel"},
            "--watch 'Level Manager:LevelManagr.CurrentLevel': no component type is named 'LevelManagr'"},
        WatchUsageCase{
            "UnknownProperty",
            {"play", "--screenshot", "x.png", "--at", "0", "--watch", "Level Manager:LevelManager.Level"},
            "--watch 'Level Manager:LevelManager.Level': LevelManager has no property 'Level'"}),
    testing_support::CaseName{});

// Two watches on the same object are kept as separate requests, neither merged nor reordered, and
// both commands must read them alike.
TEST(WatchOption, RepeatsInOrderOnRunAndPlay) {
    const std::vector<std::string> args{"--watch", "Crate", "--watch", "Crate:RigidBody.velocity"};
    const std::vector<WatchRequest> expected{{"Crate", "", ""}, {"Crate", "RigidBody", "velocity"}};
    EXPECT_EQ(ParseRunOptions(args, false).watches, expected);
    EXPECT_EQ(ParsePlayOptions(args).run.watches, expected);
}

// Keeps the order of the trace but selects by object alone, so two watches on one object would
// come back mixed together. The tests watch an object once per run for that reason to hold no
// surprise.
std::vector<Json> WatchRecords(const std::string& trace, const std::string& object) {
    std::vector<Json> records;
    for (const Json& record : JsonLines(trace)) {
        // The kind is compared first, so "object" is read from watch records only; records of
        // other kinds needn't have it.
        if (record["kind"] == "watch" && record["object"] == object) {
            records.push_back(record);
        }
    }
    return records;
}

void ExpectNear(const Json& actual, const std::vector<double>& expected, double tolerance,
                const std::string& what) {
    // Stops before an axis that doesn't exist is read. In a helper, ASSERT leaves only the helper,
    // so the calling test carries on with its next check.
    ASSERT_EQ(actual.size(), expected.size()) << what << ": " << actual.dump();
    for (std::size_t axis = 0; axis < expected.size(); ++axis) {
        EXPECT_NEAR(actual[axis].get<double>(), expected[axis], tolerance) << what << " axis " << axis;
    }
}

// Frame k ends after floor(k · frame / step) physics steps; a body falling from rest has after n
// steps of semi-implicit integration the velocity −g·h·n and has dropped g·h²·n(n+1)/2.
TEST(WatchTrace, RecordsTheWorldPoseAndAPropertyOfAFallingBodyEveryFrame) {
    TemporaryFolder folder;
    const std::string trace = (folder.Path() / "trace.jsonl").string();
    // Three watches cover three outcomes: an object with the property, a child that lacks the
    // component, and a path that matches nothing. The last must not make the run fail, so status 0
    // is expected.
    const Outcome outcome =
        RunProgram({"run", "--scene", FallingCrate.string(), "--frames", "60", "--trace", trace, "--watch",
                    "Crate:RigidBody.velocity", "--watch", "Crate/Marker:RigidBody.velocity", "--watch",
                    "Crate/Gone", "--prefs", (folder.Path() / "prefs.json").string()},
                   folder);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string text = ReadFile(trace);
    const std::vector<Json> crate = WatchRecords(text, "Crate");
    const std::vector<Json> marker = WatchRecords(text, "Crate/Marker");
    const std::vector<Json> gone = WatchRecords(text, "Crate/Gone");
    // An object that is never found still gets its 60 records. These sizes must be asserted,
    // because the loop indexes all three lists up to 59.
    ASSERT_EQ(crate.size(), 60u);
    ASSERT_EQ(marker.size(), 60u);
    ASSERT_EQ(gone.size(), 60u);
    const double yaw = 30.0 * M_PI / 180.0;
    for (int k = 1; k <= 60; ++k) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const Json& body = crate[k - 1];
        EXPECT_EQ(body["frame"], k);
        // Every sixth frame ends exactly on a step: frame 6 is 0.1 s, or 5 steps. Rounding could
        // leave the quotient slightly below 5 and floor would then give 4, so a tiny amount is
        // added first.
        const double steps = std::floor(k * FrameDelta / FixedStep + 1e-9);
        // In frame 60, 50 steps are done: the drop is 9.81 · 0.0004 · 1275 = 5.003, so y is 4.997,
        // and the velocity is -9.81. The exact fall of one second would be 4.905, far outside the
        // tolerance, so the sum over steps is needed here.
        const double y = 10.0 - Gravity * FixedStep * FixedStep * steps * (steps + 1.0) / 2.0;
        ExpectNear(body["position"], {1.0, y, 2.0}, 1e-4, "crate position");
        ExpectNear(body["rotation"], {0.0, 30.0, 0.0}, 1e-3, "crate rotation");
        ExpectNear(body["value"], {0.0, -Gravity * FixedStep * steps, 0.0}, 1e-4, "crate velocity");
        // One unit along a forward turned 30° adds 0.5 to x and 0.866 to z, so the marker stays at
        // (1.5, y, 2.866). A local position in the record would fail here.
        ExpectNear(marker[k - 1]["position"], {1.0 + std::sin(yaw), y, 2.0 + std::cos(yaw)}, 1e-4, "marker");
        ExpectNear(marker[k - 1]["rotation"], {0.0, 30.0, 0.0}, 1e-3, "marker rotation");
        // The value is null rather than absent, and the pose is recorded all the same.
        EXPECT_TRUE(marker[k - 1]["value"].is_null()) << "the marker has no body of its own";
        EXPECT_EQ(gone[k - 1]["missing"], true);
        EXPECT_FALSE(gone[k - 1].contains("position"));
    }
}

// The record is written after everything the frame does to the pose, so the last frame's record
// is the pose `inspect` prints once the run is over.
TEST(WatchTrace, TheLastRecordIsThePoseTheRunEndsWith) {
    TemporaryFolder folder;
    const std::string trace = (folder.Path() / "trace.jsonl").string();
    // The first "Crate/Marker" belongs to `--watch`; the second is the object that `inspect` is to
    // print.
    const Outcome outcome = RunProgram({"inspect", "--scene", FallingCrate.string(), "--frames", "37",
                                        "--trace", trace, "--watch", "Crate/Marker", "Crate/Marker"},
                                       folder);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<Json> records = WatchRecords(ReadFile(trace), "Crate/Marker");
    ASSERT_EQ(records.size(), 37u);
    const Json described = Json::parse(outcome.out);
    // Both numbers come from the same run, so the tolerance can be much tighter than in the
    // comparison with computed motion.
    ExpectNear(records.back()["position"], described["objects"][0]["position"].get<std::vector<double>>(),
               1e-6, "position");
}

// The manager scene asks for level 1 in its first frame; the load takes effect after the records,
// so level 1's objects are missing in frame 1 and present from frame 2 on.
TEST(WatchTrace, AWatchBeforeASceneLoadSeesTheOldScene) {
    TemporaryFolder folder;
    const Json level =
        Json::parse(ReadFile(std::filesystem::path(STILLSHOT_SOURCE_ASSETS) / "scenes/Level01.json"));
    std::string name;
    // The name is taken from the level file, so renaming objects there doesn't break the test.
    // Entries placed from a template are skipped, and a root object's name is also its full path,
    // as `--watch` expects.
    for (const Json& object : level["objects"]) {
        if (object.contains("name") && !object.contains("template")) {
            name = object["name"].get<std::string>();
            break;
        }
    }
    ASSERT_FALSE(name.empty()) << "level 1 has an object of its own at the root";
    const std::string trace = (folder.Path() / "trace.jsonl").string();
    const Outcome outcome = RunProgram(
        {"run", "--frames", "3", "--trace", trace, "--trace-kinds", "watch", "--watch", name, "--watch",
         "Level Manager:LevelManager.CurrentLevel", "--prefs", (folder.Path() / "prefs.json").string()},
        folder);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string text = ReadFile(trace);
    const std::vector<Json> levelObject = WatchRecords(text, name);
    ASSERT_EQ(levelObject.size(), 3u);
    // A record of an object that was found needn't have "missing", so the lookup falls back to
    // false.
    EXPECT_EQ(levelObject[0].value("missing", false), true) << levelObject[0].dump();
    EXPECT_TRUE(levelObject[1].contains("position")) << levelObject[1].dump();
    for (const Json& manager : WatchRecords(text, "Level Manager")) {
        // Holds from frame 1, when the level's own object is still missing: the number changes
        // with the request, before the load. It also has to be readable after the load, so the
        // manager must outlive the scene change.
        EXPECT_EQ(manager["value"], 1) << manager.dump();
    }
}

// A picture run feeds its frames like a headless run of the same screen, so what it watches, frame
// by frame, is the same: here the camera's flight after the first tap and the tap's own flag.
TEST(WatchTrace, APictureRunWatchesWhatAHeadlessRunOfTheSameSecondsWatches) {
    TemporaryFolder folder;
    const std::string input = folder.Write("tap.json", R"([{"at": 0.5, "tap": [270, 480]}])").string();
    // Both runs get these same arguments, so any difference in their records comes from the
    // command. Limiting the trace to watch records keeps other kinds out of the final comparison.
    const std::vector<std::string> shared{"--scene",       "1",
                                          "--input",       input,
                                          "--trace-kinds", "watch",
                                          "--watch",       "Hero/Camera Rig/Pivot/Main Camera",
                                          "--watch",       "Level Canvas/Tap Surface:TapHandler.GameStarted"};
    const std::string ran = (folder.Path() / "run.jsonl").string();
    // The tap at (270, 480) is the centre of a 540x960 screen, so the size is set here for the
    // headless run. The two runs also have separate preference files, so nothing the first stores
    // can influence the second.
    std::vector<std::string> runArgs{"run",       "--screen", "540x960",
                                     "--seconds", "2",        "--trace",
                                     ran,         "--prefs",  (folder.Path() / "run-prefs.json").string()};
    runArgs.insert(runArgs.end(), shared.begin(), shared.end());
    const Outcome run = RunProgram(runArgs, folder);
    ASSERT_EQ(run.status, 0) << run.err;

    const std::string played = (folder.Path() / "play.jsonl").string();
    std::vector<std::string> playArgs{
        "play", "--screenshot", (folder.Path() / "at2.png").string(),        "--at", "2", "--trace",
        played, "--prefs",      (folder.Path() / "play-prefs.json").string()};
    playArgs.insert(playArgs.end(), shared.begin(), shared.end());
    const Outcome play = RunProgram(playArgs, folder, {"SDL_VIDEODRIVER=offscreen"});
    ASSERT_EQ(play.status, 0) << play.err;

    const std::string text = ReadFile(ran);
    const std::vector<Json> camera = WatchRecords(text, "Hero/Camera Rig/Pivot/Main Camera");
    const std::vector<Json> tap = WatchRecords(text, "Level Canvas/Tap Surface");
    // Two seconds at 60 frames per second.
    ASSERT_EQ(camera.size(), 120u);
    ASSERT_EQ(tap.size(), 120u);
    // Frame 1 comes before the tap at 0.5 s and frame 120 well after it. These checks show that
    // the tap took effect; otherwise two runs in which nothing happened would match just as well.
    EXPECT_NE(camera.front()["position"], camera.back()["position"]) << "the camera flies after the tap";
    EXPECT_EQ(tap.front()["value"], false);
    EXPECT_EQ(tap.back()["value"], true);
    // Compares parsed records rather than text, for both watched objects and in order.
    EXPECT_EQ(JsonLines(ReadFile(played)), JsonLines(text));
}

}  // namespace
}  // namespace app
