/*
 * Plays each listed level from start to finish by running the game program and reading the trace
 * it prints. The scene file gives both sides of the check: RouteOf derives the expected chain of
 * waypoint paths from it, and ClearingTaps derives the taps that are fed to the run. The run
 * reports the hero's and the waypoints' positions per frame along with named events, and the test
 * sorts those records before comparing them. The checks build on one another: one departure, then
 * arrival at each waypoint in turn, then one victory timed from the last arrival.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/io/JsonFile.h"
#include "platform/io/LoadErrors.h"
#include "platform/math/Math.h"
#include "support/CaseName.h"
#include "support/LevelFight.h"
#include "support/ProgramRun.h"

namespace {

using platform::Json;
using platform::Vec3;

constexpr float PassTolerance = 1e-4f;  // world units

// One level to play. The route and the taps' groups come from sceneFile while buildIndex picks
// what the program runs, so both must mean the same level or the run is held against another
// level's route.
struct LevelRun {
    const char* name;
    const char* sceneFile;  // under assets/scenes
    int buildIndex;
};

// GoogleTest finds this overload through the parameter's namespace and uses it in failure
// messages, which would otherwise show the struct as raw bytes. It has to stay in the same
// namespace as LevelRun.
void PrintTo(const LevelRun& level, std::ostream* out) {
    *out << level.name;
}

struct RouteWaypoint {
    std::string path;
    Vec3 position{0.0f};
};

// Finds the objects of a scene file that carry a Waypoint, by id, with their object paths.
void CollectWaypoints(const Json& object, const std::string& parentPath,
                      std::map<std::string, std::string>& pathById,
                      std::map<std::string, std::string>& nextById) {
    // An object without a name adds no step, so its children hang from the parent's path. A child
    // "B" under a top-level "A" gets "A/B", while "A" itself gets no leading slash.
    const std::string path = object.contains("name") ? (parentPath.empty() ? "" : parentPath + "/") +
                                                           object["name"].get<std::string>()
                                                     : parentPath;
    for (const Json& component : object.value("components", Json::array())) {
        // References name waypoints by id, so one without an id could not be linked into the route
        // and is passed over.
        if (component["type"] == "Waypoint" && object.contains("id")) {
            const std::string id = object["id"];
            pathById[id] = path;
            if (component.contains("_nextWaypoint") && component["_nextWaypoint"].is_string()) {
                // The reference is written as "#id", and dropping the first character leaves the
                // key used in pathById. A missing or null reference makes no entry, which is how
                // RouteOf recognises the end of the chain.
                nextById[id] = component["_nextWaypoint"].get<std::string>().substr(1);
            }
        }
    }
    for (const Json& child : object.value("children", Json::array())) {
        CollectWaypoints(child, path, pathById, nextById);
    }
}

// The route as authored: the object paths of the waypoints, from the hero's start waypoint on.
std::vector<std::string> RouteOf(const Json& scene) {
    std::map<std::string, std::string> pathById;
    std::map<std::string, std::string> nextById;
    std::string start;
    for (const Json& object : scene["objects"]) {
        // The hero is placed from a template, so its start waypoint sits among the overrides. Its
        // own components are not searched for waypoints.
        if (object.value("template", "") == "templates/Hero.json") {
            start = object["overrides"][":WaypointsHandler"]["_startWaypoint"].get<std::string>().substr(1);
        } else {
            CollectWaypoints(object, "", pathById, nextById);
        }
    }
    std::vector<std::string> route;
    // The size limit ends a chain that loops back on itself: with 3 known waypoints at most 4
    // entries are collected. An empty id ends the normal case.
    for (std::string id = start; !id.empty() && route.size() <= pathById.size();) {
        // Throws if a reference names an id that no collected waypoint has, so a broken link fails
        // the test instead of shortening the route.
        route.push_back(pathById.at(id));
        const auto next = nextById.find(id);
        id = next != nextById.end() ? next->second : "";
    }
    return route;
}

Vec3 PositionOf(const Json& watch) {
    return {watch["position"][0].get<float>(), watch["position"][1].get<float>(),
            watch["position"][2].get<float>()};
}

class LevelRunTest : public ::testing::TestWithParam<LevelRun> {};

// The whole game, as a player meets it: the first tap starts the opening, the pistol's intro sends
// the hero off, taps shoot each group's enemies in its phase, and the hero runs the authored route
// to its end.
TEST_P(LevelRunTest, TheFirstTapSendsTheHeroAlongEveryWaypointAndShootingEachGroupWinsOnce) {
    platform::LoadErrors errors;
    const std::optional<Json> scene =
        platform::ReadJsonFile(std::string(STILLSHOT_SOURCE_ASSETS) + "/scenes/" + GetParam().sceneFile,
                               GetParam().sceneFile, errors);
    ASSERT_TRUE(scene.has_value()) << errors.Format();
    const std::vector<std::string> route = RouteOf(*scene);
    // Guards the checks further down, since an empty or very short route would let the arrival
    // loop pass while proving little or nothing.
    ASSERT_GE(route.size(), 8u);

    const std::vector<testing_support::Tap> taps =
        testing_support::ClearingTaps(GetParam().buildIndex, testing_support::GroupsOf(*scene));
    testing_support::TemporaryFolder folder;
    // The trace goes to standard output, where outcome.out picks it up, and is limited to the two
    // record kinds sorted below. The preferences file lies in this test's own folder.
    std::vector<std::string> args = {"run",
                                     "--scene",
                                     std::to_string(GetParam().buildIndex),
                                     "--seconds",
                                     std::to_string(testing_support::LevelSeconds),
                                     "--input",
                                     folder.Write("taps.json", testing_support::InputScript(taps)).string(),
                                     "--prefs",
                                     (folder.Path() / "prefs.json").string(),
                                     "--trace-kinds",
                                     "event,watch",
                                     "--watch",
                                     "Hero",
                                     "--trace",
                                     "-"};
    // RouteOf yields paths but no positions, so the run is asked to report where each waypoint
    // stands.
    for (const std::string& waypoint : route) {
        args.insert(args.end(), {"--watch", waypoint});
    }
    const testing_support::ProgramOutcome outcome = testing_support::RunProgram(args, folder);
    ASSERT_EQ(outcome.status, 0) << outcome.err;

    std::map<std::string, Vec3> waypointAt;
    std::vector<std::pair<std::int64_t, Vec3>> hero;
    std::vector<std::int64_t> startMoving;
    std::vector<Json> victories;
    for (const Json& record : testing_support::JsonLines(outcome.out)) {
        const std::int64_t frame = record.value("frame", std::int64_t{-1});
        // The hero has to be picked out before the general watch branch, or its records would be
        // filed among the waypoints.
        if (record["kind"] == "watch" && record["object"] == "Hero") {
            hero.emplace_back(frame, PositionOf(record));
        } else if (record["kind"] == "watch") {
            // Only the first report of a waypoint is kept, and later frames leave it unchanged.
            waypointAt.try_emplace(record["object"].get<std::string>(), PositionOf(record));
        } else if (record["kind"] == "event" && record["name"] == "OnStartMoving") {
            startMoving.push_back(frame);
        } else if (record["kind"] == "event" && record["name"] == "OnVictory") {
            victories.push_back(record);
        }
    }
    ASSERT_EQ(startMoving.size(), 1u) << "the intro sends the hero off once";
    ASSERT_FALSE(hero.empty());
    for (const auto& [frame, position] : hero) {
        // The departure frame itself is included: the hero may first change position in the frame
        // after the event.
        if (frame <= startMoving.front()) {
            EXPECT_EQ(position, hero.front().second) << "the hero moved before setting off, frame " << frame;
        }
    }

    // Each waypoint is reached, in chain order, at a frame after the previous one's.
    std::size_t next = 0;
    std::int64_t arrival = -1;
    for (const std::string& waypoint : route) {
        const Vec3 target = waypointAt.at(waypoint);
        // The index carries over from one waypoint to the next and never goes back, so passing a
        // waypoint before its predecessor was reached does not count.
        while (next < hero.size() && glm::distance(hero[next].second, target) > PassTolerance) {
            ++next;
        }
        ASSERT_LT(next, hero.size()) << "never reached " << waypoint;
        // After the loop this holds the frame at which the route's last waypoint was reached, from
        // which the victory is timed.
        arrival = hero[next].first;
    }
    ASSERT_EQ(victories.size(), 1u);
    EXPECT_EQ(victories.front()["delay"].get<float>(), 2.4f) << "the traversal raises victory with its delay";
    // The last segment's run sees the hero on its end point one frame after it got there and ends;
    // the traversal's next per-frame check, before any run resumes, announces the arrival.
    EXPECT_EQ(victories.front()["frame"].get<std::int64_t>(), arrival + 2)
        << "in the frame after the segment ended";
}

// The first six levels state their build index outright, while the others look it up by file name.
// These values are worked out before any test body runs.
INSTANTIATE_TEST_SUITE_P(ShippedLevels, LevelRunTest,
                         ::testing::Values(LevelRun{"Level01", "Level01.json", 1},
                                           LevelRun{"Level02", "Level02.json", 2},
                                           LevelRun{"Level03", "Level03.json", 3},
                                           LevelRun{"Level04", "Level04.json", 4},
                                           LevelRun{"Level05", "Level05.json", 5},
                                           LevelRun{"Level06", "Level06.json", 6},
                                           LevelRun{"Level07", "Level07.json", testing_support::ShippedBuildIndex("Level07.json")},
                                           LevelRun{"Level08", "Level08.json", testing_support::ShippedBuildIndex("Level08.json")},
                                           LevelRun{"Level09", "Level09.json", testing_support::ShippedBuildIndex("Level09.json")},
                                           LevelRun{"Level10", "Level10.json", testing_support::ShippedBuildIndex("Level10.json")}),
                         testing_support::CaseName{});

}  // namespace
