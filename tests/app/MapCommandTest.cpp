/*
 * Runs the program's map command and judges it from outside, by its exit status, its printed text
 * and the picture left in a temporary folder. A table of bad arguments feeds one parameterised
 * test, which expects a refusal with a single error line and no picture. The other tests draw
 * shipped levels and check the printed name and waypoint count, so a change to those levels means
 * a change to the numbers here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/io/JsonFile.h"
#include "support/CaseName.h"
#include "support/LevelFight.h"
#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"

namespace {

using ::testing::HasSubstr;

// The build index of the shipped build list's last scene.
int LastBuildScene() {
    platform::LoadErrors errors;
    const std::optional<platform::Json> build =
        platform::ReadJsonFile(std::string(STILLSHOT_SOURCE_ASSETS) + "/build.json", "build.json", errors);
    EXPECT_TRUE(build.has_value()) << errors.Format();
    // Scenes count from 0, so a list of 13 ends at index 12. An unreadable list gives -1 instead
    // of reaching into the empty optional.
    return build.has_value() ? static_cast<int>(build->at("scenes").size()) - 1 : -1;
}

struct MapArgumentCase {
    const char* name;
    std::vector<std::string> args;  // after "map"; "OUT" stands for a picture in the test's folder
    std::string message;
};

class MapArguments : public ::testing::TestWithParam<MapArgumentCase> {};

TEST_P(MapArguments, AreRefusedOnOneLineWithStatusTwo) {
    testing_support::TemporaryFolder folder;
    std::vector<std::string> args{"map"};
    for (const std::string& arg : GetParam().args) {
        // The folder exists only while a test runs, after the case table was built, so the table
        // can hold no more than a placeholder for its path.
        args.push_back(arg == "OUT" ? (folder.Path() / "map.png").string() : arg);
    }
    const testing_support::ProgramOutcome outcome = testing_support::RunProgram(args, folder);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(testing_support::Lines(outcome.err).size(), 1u) << outcome.err;
    EXPECT_THAT(outcome.err, HasSubstr(GetParam().message));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "map.png"));
}

// Messages are matched as substrings: the size range is spelled out once, and the later size cases
// check only the quoted argument. 640 lies below the range and 100000 above it.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapArguments,
    ::testing::Values(
        MapArgumentCase{"NoPicture", {"--scene", "1"}, "map needs --out FILE.png"},
        MapArgumentCase{"ALevelPastTheBuildList",
                        {"--scene", "99", "--out", "OUT"},
                        "--scene 99 is past the build list, which has scenes 0 to " + std::to_string(LastBuildScene())},
        MapArgumentCase{
            "ANegativeLevel", {"--scene", "-1", "--out", "OUT"}, "--scene -1 is past the build list"},
        MapArgumentCase{"AMissingSceneFile",
                        {"--scene", "nowhere/level.json", "--out", "OUT"},
                        "--scene 'nowhere/level.json': no such scene file"},
        MapArgumentCase{"ASizeThatIsNoNumber",
                        {"--size", "big", "--out", "OUT"},
                        "--size expects a whole number of pixels from 960 to 8192, got 'big'"},
        MapArgumentCase{"ASizeTooSmall", {"--size", "640", "--out", "OUT"}, "got '640'"},
        MapArgumentCase{"ASizeTooLarge", {"--size", "100000", "--out", "OUT"}, "got '100000'"},
        MapArgumentCase{"ASizeWithAUnit", {"--size", "512px", "--out", "OUT"}, "got '512px'"},
        MapArgumentCase{
            "AnOutputFolderThatDoesNotExist",
            {"--out", "/nonexistent-folder/map.png"},
            "--out '/nonexistent-folder/map.png': the folder '/nonexistent-folder' does not exist"},
        MapArgumentCase{"AnUnknownOption", {"--out", "OUT", "--zoom", "2"}, "unknown option '--zoom'"}),
    testing_support::CaseName());

// The height and width a PNG's header gives.
std::pair<int, int> PictureSize(const std::string& png) {
    // PNG stores numbers with the highest byte first. The casts keep a byte of 0x80 or more from
    // turning negative and filling the upper bits: 00 00 03 E8 becomes 3 * 256 + 232 = 1000.
    const auto word = [&png](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    // The width starts at byte 16 and the height at byte 20, behind the 8-byte signature and the
    // first chunk's length and type.
    return {static_cast<int>(word(20)), static_cast<int>(word(16))};
}

TEST(MapCommand, DrawsAShippedLevelAtTheAskedHeightWithoutAWindow) {
    testing_support::TemporaryFolder folder;
    const auto out = folder.Path() / "level.png";
    const testing_support::ProgramOutcome outcome = testing_support::RunProgram(
        {"map", "--scene", "2", "--out", out.string(), "--size", "1000"}, folder, {"-u DISPLAY"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_THAT(outcome.out, HasSubstr("'Level 02' (11 waypoints"));
    const std::string png = testing_support::ReadFile(out);
    // PictureSize reads up to byte 23 without checking, so a shorter file has to stop the test
    // here.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    const auto [height, width] = PictureSize(png);
    EXPECT_EQ(height, 1000);
    EXPECT_GT(width, 0);
    EXPECT_LT(width, height) << "a level runs forward: its map stands upright";
}

TEST(MapCommand, TheManagerSceneIsMappedAsTheLevelItOpens) {
    testing_support::TemporaryFolder folder;
    const auto out = folder.Path() / "manager.png";
    const testing_support::ProgramOutcome outcome =
        testing_support::RunProgram({"map", "--scene", "0", "--out", out.string(), "--size", "960"}, folder);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_THAT(outcome.out, HasSubstr("'Level 01' (12 waypoints"));
}

}  // namespace
