/*
 * Runs the program on broken content and checks its exit status and what it prints. For validate,
 * a fresh copy of the shipped assets gets one bad file, and the error output must have a line
 * naming that file, the place in it and the reason. The run command is then given a broken scene
 * and broken input scripts, which it must refuse, and a script with a tap outside the screen,
 * which it must log and carry on from. Going through RunProgram covers the whole way from the file
 * on disk to the printed message.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/ProgramRun.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing_support::Lines;
using testing_support::RunProgram;

// Malformed files are kept apart from the shipped assets and reach them only as copies.
const std::filesystem::path Corpus = std::filesystem::path(STILLSHOT_TEST_FIXTURES) / "malformed";

// One malformed file of the corpus, where it goes among a copy of the shipped assets, and the error
// line that must name its file, place and reason.
struct MalformedFile {
    // The fixture is relative to the corpus and the destination to the assets folder. The line is
    // matched as a beginning, so a row may stop early, as the one for the animation length does
    // after 1e400.
    std::string fixture;
    std::string destination;
    std::string line;
};

// A copy of the shipped assets with the one malformed file put in place.
std::filesystem::path AssetsWith(const MalformedFile& file, const testing_support::TemporaryFolder& folder) {
    const auto assets = folder.Path() / "assets";
    // The broken file goes into this copy, so the source assets stay as they are for the other
    // cases.
    std::filesystem::copy(STILLSHOT_SOURCE_ASSETS, assets, std::filesystem::copy_options::recursive);
    // copy_file does not create folders, and a destination such as input/ may be absent from the
    // copy. Folders that already exist are left alone.
    std::filesystem::create_directories((assets / file.destination).parent_path());
    // Without the overwrite option copy_file would fail wherever the copy already has a file of
    // that name, as it may for build.json or settings/physics.json.
    std::filesystem::copy_file(Corpus / file.fixture, assets / file.destination,
                               std::filesystem::copy_options::overwrite_existing);
    return assets;
}

TEST(MalformedContent, ValidateRefusesEachFileNamingItsFileAndPlace) {
    // Two limits of size are told apart. 1e400 exceeds the largest double, about 1.8e308, so it
    // cannot be read as a number at all. 1e+300 is a valid double but exceeds the largest float,
    // about 3.4e38, so it is refused by the field that stores it.
    const std::string beyondDouble = " is beyond the range of a double";
    const std::string beyondFloat = "is too large for this field";
    // The pointer leads to the exact value: /objects/0/position/1 is the y of the first object.
    // Faults between two fields point at the component instead, as with the near and far clip
    // planes. Broken.json is added beside the shipped files, while build.json and
    // settings/physics.json stand in for any shipped file of that name.
    const std::vector<MalformedFile> cases = {
        {"scene-number-beyond-double.json", "scenes/Broken.json",
         "scenes/Broken.json: /objects/0/position/1: the number 1e400 at line 1, column 48" + beyondDouble},
        {"template-number-beyond-double.json", "templates/Broken.json",
         "templates/Broken.json: /root/scale/0: the number 1e400 at line 1, column 38" + beyondDouble},
        {"animation-number-beyond-double.json", "animations/Broken.json",
         "animations/Broken.json: /clips/Still/length: the number 1e400"},
        {"animation-state-too-fast.json", "animations/Broken.json",
         "animations/Broken.json: /states/0/speed: expected a number from 0 to 100, found 1e+30"},
        {"material-number-beyond-double.json", "materials/Broken.json",
         "materials/Broken.json: /colors/_Color/0: the number 1e400"},
        {"physics-number-beyond-double.json", "settings/physics.json",
         "settings/physics.json: /gravity/1: the number -1e400"},
        {"build-number-beyond-double.json", "build.json", "build.json: /scenes/1: the number 1e400"},
        {"template-stray-key.json", "templates/Broken.json",
         "templates/Broken.json: /rot: unknown key 'rot'; expected one of root"},
        {"build-stray-key.json", "build.json", "build.json: /scene: unknown key 'scene'; expected one of scenes"},
        {"scene-nested-too-deep.json", "scenes/Broken.json",
         "scenes/Broken.json: /objects/0/components/0/_size/0/0/0/0"},
        {"input-tap-beyond-float.json", "input/broken.json",
         "input/broken.json: /0/tap/0: the number 1e+300 " + beyondFloat},
        {"rotation-beyond-float.json", "scenes/Broken.json",
         "scenes/Broken.json: /objects/0/rotation/1: the number 1e+300 " + beyondFloat},
        {"colour-beyond-float.json", "scenes/Broken.json",
         "scenes/Broken.json: /objects/0/components/0/_backgroundColor/0: the number 1e+300 " + beyondFloat},
        {"particle-count-unbounded.json", "scenes/Broken.json",
         "scenes/Broken.json: /objects/0/components/0/_maxParticles: expected a number from 0 to 100000, "
         "found "
         "2000000000"},
        {"particle-rate-beyond-int.json", "scenes/Broken.json",
         "scenes/Broken.json: /objects/0/components/0/_rateOverTime: expected a number from 0 to 100000, "
         "found "
         "3e+38"},
        {"physics-step-too-long.json", "settings/physics.json",
         "settings/physics.json: /fixedDeltaTime: expected a number from 1e-05 to 1, found 1e+30"},
        {"physics-step-too-short.json", "settings/physics.json",
         "settings/physics.json: /fixedDeltaTime: expected a number from 1e-05 to 1, found 1e-30"},
        {"camera-negative-near-plane.json", "scenes/Broken.json",
         "scenes/Broken.json: /objects/0/components/0/_nearClipPlane: expected a number above 0 up to 1e+06, "
         "found -1"},
        {"camera-near-beyond-far.json", "scenes/Broken.json",
         "scenes/Broken.json: /objects/0/components/0: 'Camera': the near clip plane lies nearer than the "
         "far one"},
        {"body-negative-mass.json", "scenes/Broken.json",
         "scenes/Broken.json: /objects/0/components/1/_mass: expected a number above 0 up to 1e+06, found "
         "-2"},
        {"collider-zero-size.json", "scenes/Broken.json",
         "scenes/Broken.json: /objects/0/components/0/_size/1: expected a number above 0 up to 1e+06, found "
         "0"},
        {"sphere-zero-radius.json", "scenes/Broken.json",
         "scenes/Broken.json: /objects/0/components/0/_radius: expected a number above 0 up to 1e+06, found "
         "0"},
        {"scene-array.json", "scenes/Broken.json",
         "scenes/Broken.json: expected a scene (a JSON object), found an array"},
        {"scene-key-twice.json", "scenes/Broken.json",
         "scenes/Broken.json: /objects/0/name: the key 'name' is given twice in one object"},
        {"canvas-zero-reference.json", "scenes/Broken.json",
         "scenes/Broken.json: /objects/0/components/0/_referenceResolution/0: expected a number above 0 up "
         "to "
         "100000, found 0"},
        {"label-huge-font.json", "scenes/Broken.json",
         "scenes/Broken.json: /objects/0/children/0/components/1/_fontSize: expected a number above 0 up to "
         "4096, "
         "found 2000000000.0"},
        {"body-far-away.json", "scenes/Broken.json",
         "scenes/Broken.json: /objects/0/position/0: expected a number from -1e+06 to 1e+06, found 1e+30"},
    };
    for (const MalformedFile& file : cases) {
        SCOPED_TRACE(file.fixture);
        // A new folder for each case, so that one broken file cannot add errors to the next.
        testing_support::TemporaryFolder folder;
        const auto assets = AssetsWith(file, folder);
        const auto outcome = RunProgram({"validate", "--assets", assets.string()}, folder);
        // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
        EXPECT_EQ(outcome.status, 1);
        // Other error lines may appear beside the expected one. The whole error output is printed
        // on failure, because the matcher alone would not show which file was at fault.
        EXPECT_THAT(Lines(outcome.err), Contains(StartsWith(file.line))) << outcome.err;
    }
}

TEST(MalformedContent, RunRefusesABrokenSceneWithExitOne) {
    testing_support::TemporaryFolder folder;
    // The line is left empty because AssetsWith does not read it; the expected text is written out
    // below.
    const auto assets = AssetsWith({"scene-key-twice.json", "scenes/Broken.json", ""}, folder);
    const auto outcome = RunProgram({"run", "--assets", assets.string(), "--scene",
                                     (assets / "scenes/Broken.json").string(), "--frames", "1"},
                                    folder);
    EXPECT_EQ(outcome.status, 1);
    // The scene is passed with its full path, so the error may begin with the temporary folder.
    // The text is therefore looked for anywhere in the output, not at the start of a line.
    EXPECT_THAT(outcome.err, HasSubstr("scenes/Broken.json: /objects/0/name: the key 'name' is given twice"));
}

TEST(MalformedContent, RunRefusesAnInputScriptNamingItsFileAndPlace) {
    // The destinations are empty, since these scripts are read straight from the corpus and no
    // assets are copied. The lines start at the JSON pointer, and the loop puts the script's path
    // in front.
    const std::vector<MalformedFile> cases = {
        {"input-number-beyond-double.json", "",
         "/0/at: the number 1e400 at line 1, column 9 is beyond the range"},
        {"input-tap-beyond-float.json", "", "/0/tap/0: the number 1e+300 is too large for this field"},
    };
    for (const MalformedFile& file : cases) {
        SCOPED_TRACE(file.fixture);
        testing_support::TemporaryFolder folder;
        const std::string script = (Corpus / file.fixture).string();
        const auto outcome = RunProgram({"run", "--input", script, "--frames", "1"}, folder);
        EXPECT_EQ(outcome.status, 1);
        // The error must repeat the path just as it was given on the command line.
        EXPECT_THAT(Lines(outcome.err), Contains(StartsWith(script + ": " + file.line))) << outcome.err;
    }
}

TEST(MalformedContent, ATapOffTheScreenIsLoggedWhenApplied) {
    testing_support::TemporaryFolder folder;
    // On a screen of 1080 by 1920 the first tap is too far right, at x = 2000, and the second is
    // in the centre. The second shows that a tap inside the screen logs nothing.
    const auto script =
        folder.Write("taps.json", R"([{"frame": 2, "tap": [2000, 100]}, {"frame": 3, "tap": [540, 960]}])");
    // Four frames are enough to reach both taps. The trace goes to standard output and is limited
    // to log records, which the loop below reads from there.
    const auto outcome = RunProgram({"run", "--input", script.string(), "--frames", "4", "--screen",
                                     "1080x1920", "--trace", "-", "--trace-kinds", "log"},
                                    folder);
    // An outside tap is not an error of the script, so the run still ends with status 0.
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::vector<std::string> warnings;
    for (const auto& record : testing_support::JsonLines(outcome.out)) {
        // Joins frame and text, so that the comparison also fixes when the message appeared: "2
        // input: ..." for the tap of frame 2.
        if (record["kind"] == "log") {
            warnings.push_back(std::to_string(record["frame"].get<int>()) + " " +
                               record["text"].get<std::string>());
        }
    }
    // The list must match in full, so any further log message in the four frames would fail the
    // test too.
    EXPECT_THAT(warnings, ::testing::ElementsAre(
                              "2 input: the tap at [2000.0,100.0] lies outside the 1080x1920 screen"));
}

}  // namespace
