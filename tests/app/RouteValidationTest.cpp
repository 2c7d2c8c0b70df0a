/*
 * Checks how content validation judges routes of linked waypoints: loops, and jumps that no arc
 * can make. Point() builds the JSON of one waypoint, the tests join such pieces into a scene or
 * template file, and ValidateContent returns errors with a file, a place and a reason. The
 * parameterised test compares complete error lists, and the last test sends a looping route
 * through the `validate` command to check its exit status and printed line.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Validation.h"
#include "support/CaseName.h"
#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"

namespace app {
namespace {

using ::testing::HasSubstr;

// One waypoint object: its name, position and the fields of its Waypoint after "_nextWaypoint".
std::string Point(const std::string& name, const std::string& position, const std::string& next,
                  const std::string& fields = "") {
    // The name doubles as the id, so `next` can be a plain name: "B" becomes "#B", and an empty
    // `next` becomes null, which ends the route. `fields` is pasted in as it is and must therefore
    // begin with a comma. Nothing is escaped, so names can't contain quotes.
    return R"({"name": ")" + name + R"(", "id": ")" + name + R"(", "position": )" + position +
           R"(, "components": [{"type": "Waypoint", "_nextWaypoint": )" +
           (next.empty() ? "null" : "\"#" + next + "\"") + fields + "}]}";
}

// An empty `errors` list means that the route must be accepted.
struct RouteCase {
    const char* name;
    std::string objects;              // the scene's objects
    std::vector<std::string> errors;  // every expected error, place then reason
};

class RouteValidationTest : public ::testing::TestWithParam<RouteCase> {};

TEST_P(RouteValidationTest, ReportsEachFaultOfTheRouteAtItsPlace) {
    testing_support::TemporaryFolder folder;
    const auto file = folder.Write("route.json", R"({"objects": [)" + GetParam().objects + "]}");
    const ValidationReport report = ValidateContent(STILLSHOT_SOURCE_ASSETS, {file});
    std::vector<std::string> found;
    for (const platform::LoadError& error : report.errors.All()) {
        // An error from another file would fail here, so the list below belongs to this case's
        // file alone.
        EXPECT_EQ(error.file, file.string());
        found.push_back(error.path + ": " + error.reason);
    }
    // Compares the whole list, so an additional error, a missing one or a changed order fails too.
    EXPECT_EQ(found, GetParam().errors);
}

// Ends where the angle belongs: Jump + "45" completes the field as `"_jumpAngle": 45`.
const std::string Jump = R"(, "_trajectory": "JumpCurve", "_jumpAngle": )";
// The text names 'B', so cases that expect it must call the jump's target B.
const std::string NoArc =
    "no jump arc reaches 'B': the next waypoint lies straight above or below, at the same place, or on or "
    "below the launch line; raise the angle or move the waypoints";

// A loop is one error, placed at a waypoint inside it: in S -> A -> B -> A the place is
// /objects/1, which is A, and S isn't listed because the route never returns to it. Nested
// waypoints are named by their path, such as 'Route/A'. For jumps, B ten units away on the level
// at 45° has an arc, while B straight overhead has none, since there is no horizontal distance to
// cover. The last case has that same overhead B without the jump fields and is accepted.
INSTANTIATE_TEST_SUITE_P(
    Routes, RouteValidationTest,
    ::testing::Values(
        RouteCase{"AnOpenChainIsSound",
                  Point("A", "[0, 0, 0]", "B") + "," + Point("B", "[0, 0, 5]", "C") + "," +
                      Point("C", "[0, 0, 9]", ""),
                  {}},
        RouteCase{"AChainOfThreeComingBack",
                  Point("A", "[0, 0, 0]", "B") + "," + Point("B", "[0, 0, 5]", "C") + "," +
                      Point("C", "[0, 0, 9]", "A"),
                  {"/objects/0/components/0/_nextWaypoint: the route loops back on itself: 'A' -> 'B' -> 'C' "
                   "-> 'A'"}},
        RouteCase{"AWaypointFollowingItself",
                  Point("A", "[0, 0, 0]", "A"),
                  {"/objects/0/components/0/_nextWaypoint: the route loops back on itself: 'A' -> 'A'"}},
        RouteCase{
            "AChainRunningIntoALoopIsReportedAtTheLoop",
            Point("S", "[0, 0, -5]", "A") + "," + Point("A", "[0, 0, 0]", "B") + "," +
                Point("B", "[0, 0, 5]", "A"),
            {"/objects/1/components/0/_nextWaypoint: the route loops back on itself: 'A' -> 'B' -> 'A'"}},
        RouteCase{"ALoopAmongChildren",
                  R"({"name": "Route", "children": [)" + Point("A", "[0, 0, 0]", "B") + "," +
                      Point("B", "[0, 0, 5]", "A") + "]}",
                  {"/objects/0/children/0/components/0/_nextWaypoint: the route loops back on itself: "
                   "'Route/A' -> 'Route/B' -> 'Route/A'"}},
        RouteCase{"AJumpWithAnArc",
                  Point("A", "[0, 0, 0]", "B", Jump + "45") + "," + Point("B", "[0, 0, 10]", ""),
                  {}},
        RouteCase{"AJumpStraightUp",
                  Point("A", "[0, 0, 0]", "B", Jump + "45") + "," + Point("B", "[0, 10, 0]", ""),
                  {"/objects/0/components/0/_jumpAngle: " + NoArc}},
        RouteCase{"AJumpAlongTheLineDown",
                  Point("A", "[0, 0, 0]", "B", Jump + "-60") + "," + Point("B", "[0, -10, 10]", ""),
                  {"/objects/0/components/0/_jumpAngle: " + NoArc}},
        RouteCase{"AJumpInPlace",
                  Point("A", "[0, 0, 0]", "B", Jump + "45") + "," + Point("B", "[0, 0, 0]", ""),
                  {"/objects/0/components/0/_jumpAngle: " + NoArc}},
        RouteCase{"AStraightSegmentStraightUpNeedsNoArc",
                  Point("A", "[0, 0, 0]", "B") + "," + Point("B", "[0, 10, 0]", ""),
                  {}}),
    testing_support::CaseName());

// A template has a single "root" in place of "objects", so its places start with /root. The count
// is asserted before the first error is indexed, and it also shows that a loop of two waypoints
// isn't reported once for each of them.
TEST(RouteValidation, TemplatesAreCheckedAtTheirOwnPlaces) {
    testing_support::TemporaryFolder folder;
    const auto file = folder.Write("ring.json", R"({"root": {"name": "Ring", "children": [)" +
                                                    Point("A", "[0, 0, 0]", "B") + "," +
                                                    Point("B", "[0, 0, 5]", "A") + "]}}");
    const ValidationReport report = ValidateContent(STILLSHOT_SOURCE_ASSETS, {file});
    ASSERT_EQ(report.errors.Count(), 1u) << report.errors.Format();
    EXPECT_EQ(report.errors.All()[0].path, "/root/children/0/components/0/_nextWaypoint");
}

TEST(RouteValidation, TheCommandRefusesALoopingRouteWithFileAndPlace) {
    testing_support::TemporaryFolder folder;
    const auto file = folder.Write("loop.json", R"({"objects": [)" + Point("A", "[0, 0, 0]", "A") + "]}");
    const auto outcome = testing_support::RunProgram({"validate", file.string()}, folder);
    EXPECT_EQ(outcome.status, 1);
    // The command joins file, place and reason with ": " and ends the line there. Only this part
    // is matched, so other output around it is allowed.
    EXPECT_THAT(outcome.err,
                HasSubstr(file.string() + ": /objects/0/components/0/_nextWaypoint: the route loops back on "
                                          "itself: 'A' -> 'A'\n"));
}

}  // namespace
}  // namespace app
