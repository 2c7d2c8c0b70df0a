/*
 * Plays the shipped opening through the real program with scripted taps, then reads the order and
 * timing of events back from the trace it prints. Run gathers the trace as JSON records, Where
 * picks those with a given key and value, and the tests compare frame numbers and times between
 * the records found. Two tests write small scenes of their own, one played without the usual
 * controllers and one handed to the validate command.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ProgramRun.h"

namespace {

using platform::Json;
using testing_support::ProgramOutcome;
using testing_support::RunProgram;
using testing_support::TemporaryFolder;

// The opening of a level as the shipped content plays it, read back from the trace.
class OpeningScenarioTest : public ::testing::Test {
protected:
    TemporaryFolder folder;

    // Plays four seconds with the trace sent to standard output; the extra arguments go last. The
    // path of prefs.json is the same on each call, so a test can write that file beforehand to set
    // the saved state, and a second call in one test starts from what the first left there.
    std::vector<Json> Run(const std::vector<std::string>& extra, const std::string& taps) {
        folder.Write("taps.json", taps);
        std::vector<std::string> args{"run",    "--prefs",        (folder.Path() / "prefs.json").string(),
                                      "--input", (folder.Path() / "taps.json").string(), "--seconds", "4",
                                      "--trace", "-",            "--trace-kinds", "scene,event,text,routine"};
        args.insert(args.end(), extra.begin(), extra.end());
        const ProgramOutcome outcome = RunProgram(args, folder);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return testing_support::JsonLines(outcome.out);
    }

    static std::vector<Json> Where(const std::vector<Json>& records, const std::string& key,
                                   const std::string& value) {
        std::vector<Json> found;
        for (const Json& record : records) {
            // Records of different kinds carry different keys, and operator[] on a const record
            // must not be given a key it lacks, so contains has to come first.
            if (record.contains(key) && record[key] == value) {
                found.push_back(record);
            }
        }
        return found;
    }

    // Gives the first text written to the title's number, or an empty string if none was traced;
    // later changes to the label are not seen.
    static std::string LevelLabel(const std::vector<Json>& records) {
        for (const Json& record : Where(records, "kind", "text")) {
            if (record["object"] == "Level Canvas/Level Title/Number") {
                return record["value"];
            }
        }
        return "";
    }
};

// The first tap starts the opening flight, which ends near 2.0 s. The second, at 2.5 s, falls
// after it and so shows whether a later tap would start the flight again.
constexpr const char* TwoTaps = R"([{"at": 0.5, "tap": [540, 960]}, {"at": 2.5, "tap": [540, 960]}])";

TEST_F(OpeningScenarioTest, TheFirstTapFliesTheCameraAndStartsTheGameEachEventOnceAFrameAfterItsThreshold) {
    const std::vector<Json> trace = Run({}, TwoTaps);
    const std::vector<Json> scenes = Where(trace, "kind", "scene");
    // Scene 0 loads first and the level it opens follows as scene 1; the exact count shows that no
    // further scene was loaded.
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0]["index"], 0);
    EXPECT_EQ(scenes[1]["index"], 1);
    EXPECT_EQ(LevelLabel(trace), "LEVEL 1");

    const std::vector<Json> firstTaps = Where(trace, "name", "OnFirstTap");
    const std::vector<Json> starts = Where(trace, "name", "OnStartGame");
    // Two taps must still give one event of each name. The asserts also guard the [0] reads
    // further down.
    ASSERT_EQ(firstTaps.size(), 1u);
    ASSERT_EQ(starts.size(), 1u);
    // The flight starts each action when it passes that action's threshold; the action raises its
    // event one frame later.
    std::vector<Json> beginStarts;
    std::vector<Json> endingStarts;
    for (const Json& record : Where(trace, "what", "start")) {
        if (record["routine"] == "FirstCameraAction") {
            beginStarts.push_back(record);
        } else if (record["routine"] == "FinalCameraAction") {
            endingStarts.push_back(record);
        }
    }
    ASSERT_EQ(beginStarts.size(), 1u);  // the second tap started no second flight
    ASSERT_EQ(endingStarts.size(), 1u);
    EXPECT_EQ(firstTaps[0]["frame"].get<int>(), beginStarts[0]["frame"].get<int>() + 1);
    EXPECT_EQ(starts[0]["frame"].get<int>(), endingStarts[0]["frame"].get<int>() + 1);
    EXPECT_GT(beginStarts[0]["frame"].get<int>(), 30);  // after the tap of frame 30
    EXPECT_LT(firstTaps[0]["frame"], starts[0]["frame"]);
    // The opening flight takes about a second and a half of real time.
    EXPECT_NEAR(starts[0]["real"].get<double>() - 0.5, 1.5, 0.25);
}

// The clip time of the hero weapon's StartMovement event, as authored.
double AuthoredStartMovementTime() {
    const Json set =
        Json::parse(testing_support::ReadFile(STILLSHOT_SOURCE_ASSETS "/animations/Pistol.json"));
    for (const Json& clip : set["clips"]) {
        // A clip without events yields an empty list here, so the search simply passes over it.
        for (const Json& event : clip.value("events", Json::array())) {
            if (event["method"] == "StartMovement") {
                return event["time"].get<double>();
            }
        }
    }
    // The test is already marked as failed at this point; the 0.0 only gives the caller a number
    // to go on with.
    ADD_FAILURE() << "no clip of the weapon calls StartMovement";
    return 0.0;
}

TEST_F(OpeningScenarioTest, TheWeaponIntroRaisesOnStartMovingOnceAtItsEventAfterOnStartGame) {
    const std::vector<Json> trace = Run({}, R"([{"at": 0.5, "tap": [540, 960]}])");
    const std::vector<Json> starts = Where(trace, "name", "OnStartGame");
    const std::vector<Json> moving = Where(trace, "name", "OnStartMoving");
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_EQ(moving.size(), 1u);
    EXPECT_GT(moving[0]["frame"].get<int>(), starts[0]["frame"].get<int>());
    // The intro begins in the frame of OnStartGame (its trigger is taken in that frame's animation
    // update), so the event comes within one frame of its clip time after the raise.
    const double after = moving[0]["time"].get<double>() - starts[0]["time"].get<double>();
    // The allowance is one frame at 60 frames a second, about 0.0167 s, plus a sliver for
    // rounding.
    EXPECT_NEAR(after, AuthoredStartMovementTime(), 1.0 / 60.0 + 1e-6);
}

TEST_F(OpeningScenarioTest, TheTitleShowsTheSavedLevelOrTheSceneStartedDirectly) {
    // The name has to be the one Run passes to --prefs, or the saved level would not be found.
    folder.Write("prefs.json", R"({"CurrentLevel": 3})");
    EXPECT_EQ(LevelLabel(Run({}, "[]")), "LEVEL 3");
    // A scene named on the command line decides the label, whatever level the preferences hold.
    EXPECT_EQ(LevelLabel(Run({"--scene", "2"}, "[]")), "LEVEL 2");
}

TEST_F(OpeningScenarioTest, ALevelWithoutOrbitCameraOrAttackControllerTakesTapsWithoutCrashing) {
    const auto scene = folder.Write("Bare.json", R"({"objects": [{"template": "templates/EventHub.json"},
        {"template": "templates/LevelCanvas.json"}]})");
    // Run itself expects exit status 0, which is the check that both taps were survived.
    const std::vector<Json> trace = Run({"--scene", scene.string()}, TwoTaps);
    EXPECT_TRUE(Where(trace, "name", "OnFirstTap").empty());
    // A scene started from a file of its own, as here, shows -1 as its level number.
    EXPECT_EQ(LevelLabel(trace), "LEVEL -1");
}

TEST_F(OpeningScenarioTest, ValidateRefusesALevelWithABrokenReferenceOrAnUnknownComponentType) {
    // The scene holds two unrelated faults, so the test also shows that validate carries on after
    // the first. Both expected lines name the file and the JSON path of the faulty value.
    const auto scene = folder.Write("Broken.json", R"({"objects": [
        {"template": "templates/CameraRig.json", "overrides": {":SpiralCameraContoller": {"_cameraAxis": "#nowhere"}}},
        {"name": "Prop", "components": [{"type": "Turret"}]}]})");
    const ProgramOutcome outcome = RunProgram({"validate", scene.string()}, folder);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find(scene.string() +
                               ": /objects/0/overrides/:SpiralCameraContoller/_cameraAxis: reference '#nowhere': "
                               "no object with id 'nowhere'"),
              std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find(scene.string() + ": /objects/1/components/0/type: unknown component type 'Turret'"),
              std::string::npos)
        << outcome.err;
}

}  // namespace
