/*
 * Runs the program's inspect command on a jump scene for one frame and reads the JSON it prints,
 * so the path is checked as a user of the command sees it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/io/JsonFile.h"
#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::Json;

// The program prints the path a waypoint computed at start beside its authored fields.
TEST(WaypointPrintout, ShowsTheElevenPointsOfTheTenUnitJump) {
    testing_support::TemporaryFolder folder;
    const auto scene = std::filesystem::path(STILLSHOT_TEST_FIXTURES) / "path/jump.json";
    const auto outcome =
        testing_support::RunProgram({"inspect", "--scene", scene.string(), "--frames", "1", "--prefs",
                                     (folder.Path() / "prefs.json").string(), "Route/Take-off"},
                                    folder);
    // Stops here on a failed run, because its output need not be JSON and parsing it would hide
    // the error text.
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const Json described = Json::parse(outcome.out);
    const Json& waypoint = described["objects"][0]["components"][0];
    ASSERT_EQ(waypoint["type"], "Waypoint");
    EXPECT_EQ(waypoint["fields"]["_jumpAngle"], 45.0);
    const Json& path = waypoint["properties"]["PathToNext"];
    ASSERT_EQ(path.size(), 11u);
    EXPECT_EQ(path[0], Json::array({0.0, 0.0, 0.0}));
    EXPECT_EQ(path[10], Json::array({0.0, 0.0, 10.0}));
    // Sample 9 is at 0.9 s: 9.905 units a second along z gives 8.914. The next point is the target
    // itself.
    EXPECT_NEAR(path[9][2].get<double>(), 8.914, 1e-3);
    EXPECT_NEAR(waypoint["properties"]["JumpVelocity"].get<double>(), 14.007, 1e-3);
    EXPECT_EQ(waypoint["properties"]["PreviousWaypoint"], nullptr);
}

}  // namespace
