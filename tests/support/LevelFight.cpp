/*
 * Plays shipped levels through the program and reads back what happened from its trace. GroupsOf
 * turns the enemy references of a scene's waypoints into object paths, and ClearingTaps turns
 * those into timed taps, running the level once per group to learn when that group's phase starts.
 * RunLevel writes the taps as an input script, runs the program with its trace on standard output
 * and parses that into a Trace, whose lookups filter the records by kind and then by their fields.
 */
#include "support/LevelFight.h"

#include <map>

#include <gtest/gtest.h>

#include "platform/io/LoadErrors.h"
#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"

namespace testing_support {

using platform::Json;

const std::string MainCamera = "Hero/Camera Rig/Pivot/Main Camera";
const std::string HeadTarget = "/Body/Pelvis/Spine/Chest/Head/Skull";

namespace {

// At 60 frames a second this is a third of a second, a little more than the 15 frames the clip
// needs.
constexpr std::int64_t AimDelay = 20;   // frames: the aim clip readies the pistol in a quarter second
constexpr std::int64_t TapsApart = 30;  // frames: half a second, beyond the pistol's ~0.4 s pace

// Goes depth first, an object's own components before its children, so the groups come out in file
// order.
void CollectGroups(const Json& object, std::vector<std::vector<std::string>>& groups) {
    for (const Json& component : object.value("components", Json::array())) {
        if (component["type"] == "Waypoint" && component.contains("_enemies")) {
            std::vector<std::string>& ids = groups.emplace_back();
            for (const Json& reference : component["_enemies"]) {
                // Drops the leading '#' of the reference, which leaves the bare id that GroupsOf
                // looks up.
                ids.push_back(reference.get<std::string>().substr(1));
            }
        }
    }
    for (const Json& child : object.value("children", Json::array())) {
        CollectGroups(child, groups);
    }
}

// Searching backwards from position 0 can match only at the very start. A value that is not a
// string counts as no match instead of failing the conversion.
bool StartsWith(const Json& text, const std::string& prefix) {
    return text.is_string() && text.get<std::string>().rfind(prefix, 0) == 0;
}

}  // namespace

std::string InputScript(const std::vector<Tap>& taps) {
    // The outer braces make this an array holding one object, so that the later taps can be
    // appended. The first tap is timed in seconds, the others by frame.
    Json script = Json::array({{{"at", 0.5}, {"tap", {540, 960}}}});
    for (const Tap& tap : taps) {
        script.push_back({{"frame", tap.frame}, {"tap", {{"object", tap.object}, {"camera", MainCamera}}}});
    }
    return script.dump();
}

Json ReadShippedScene(const std::string& file) {
    platform::LoadErrors errors;
    const std::optional<Json> scene =
        platform::ReadJsonFile(std::string(STILLSHOT_SOURCE_ASSETS) + "/scenes/" + file, file, errors);
    EXPECT_TRUE(scene.has_value()) << errors.Format();
    // A file that cannot be read has already failed the test above; the empty object lets the
    // caller go on.
    return scene.value_or(Json::object());
}

std::vector<std::string> ShippedBuildList() {
    const std::string folder = "scenes/";
    platform::LoadErrors errors;
    const std::optional<Json> build =
        platform::ReadJsonFile(std::string(STILLSHOT_SOURCE_ASSETS) + "/build.json", "build.json", errors);
    EXPECT_TRUE(build.has_value()) << errors.Format();
    std::vector<std::string> files;
    for (const Json& scene : build.value_or(Json::object()).value("scenes", Json::array())) {
        const std::string path = scene.get<std::string>();
        // "scenes/Level07.json" becomes "Level07.json", the form ShippedBuildIndex compares with;
        // a path outside that folder is kept whole.
        files.push_back(path.rfind(folder, 0) == 0 ? path.substr(folder.size()) : path);
    }
    return files;
}

int ShippedBuildIndex(const std::string& file) {
    const std::vector<std::string> files = ShippedBuildList();
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (files[index] == file) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

std::vector<std::vector<GroupMember>> GroupsOf(const Json& scene) {
    // The ids are resolved only after the whole scene has been read, because a waypoint may refer
    // to an object that comes later in the file.
    std::map<std::string, GroupMember> byId;
    std::vector<std::vector<std::string>> idGroups;
    for (const Json& object : scene["objects"]) {
        // Only top-level objects are entered, so the name alone is the object's path. A reference
        // to anything else makes the lookup below throw.
        if (object.contains("id") && object.contains("name")) {
            const bool hostage = object.value("template", "") == "templates/Hostage.json";
            byId[object["id"].get<std::string>()] = {object["name"].get<std::string>(), hostage};
        }
        CollectGroups(object, idGroups);
    }
    std::vector<std::vector<GroupMember>> groups;
    for (const std::vector<std::string>& ids : idGroups) {
        std::vector<GroupMember>& group = groups.emplace_back();
        for (const std::string& id : ids) {
            group.push_back(byId.at(id));
        }
    }
    return groups;
}

int EnemyCount(const std::vector<std::vector<GroupMember>>& groups) {
    int count = 0;
    for (const std::vector<GroupMember>& group : groups) {
        for (const GroupMember& member : group) {
            count += member.hostage ? 0 : 1;
        }
    }
    return count;
}

std::vector<Json> Trace::Of(const std::string& kind) const {
    std::vector<Json> found;
    for (const Json& record : records) {
        if (record["kind"] == kind) {
            found.push_back(record);
        }
    }
    return found;
}

std::vector<Json> Trace::Events(const std::string& name) const {
    std::vector<Json> found;
    for (const Json& record : Of("event")) {
        if (record["name"] == name) {
            found.push_back(record);
        }
    }
    return found;
}

std::vector<Json> Trace::RoutineStarts(const std::string& owner, const std::string& name) const {
    std::vector<Json> found;
    for (const Json& record : Of("routine")) {
        // The owner is matched by prefix, so "Pools/" finds the routines of every object below
        // Pools.
        if (record["what"] == "start" && record["routine"] == name && StartsWith(record["owner"], owner)) {
            found.push_back(record);
        }
    }
    return found;
}

std::vector<Json> Trace::Watched(const std::string& path) const {
    std::vector<Json> found;
    for (const Json& record : Of("watch")) {
        if (record["object"] == path) {
            found.push_back(record);
        }
    }
    return found;
}

std::vector<Json> Trace::Anims(const std::string& objectPrefix, const std::string& param) const {
    std::vector<Json> found;
    for (const Json& record : Of("anim")) {
        if (record["param"] == param && StartsWith(record["object"], objectPrefix)) {
            found.push_back(record);
        }
    }
    return found;
}

std::optional<Json> Trace::StepChangeAfter(std::int64_t frame, float step) const {
    for (const Json& record : Of("timescale")) {
        // The value is read back as a float because the comparison is exact: 0.02 as a double does
        // not equal 0.02f.
        if (Frame(record) > frame && record["fixed"].get<float>() == step) {
            return record;
        }
    }
    return std::nullopt;
}

std::optional<Json> Trace::ScaleReached(std::int64_t frame, float scale) const {
    for (const Json& record : Of("timescale")) {
        if (Frame(record) >= frame && record["scale"].get<float>() == scale) {
            return record;
        }
    }
    return std::nullopt;
}

std::vector<std::int64_t> FramesOf(const std::vector<Json>& records) {
    std::vector<std::int64_t> frames;
    for (const Json& record : records) {
        frames.push_back(Trace::Frame(record));
    }
    return frames;
}

Trace RunLevel(int buildIndex, const std::vector<Tap>& taps, double seconds, const std::vector<std::string>& watches) {
    // Each run has a folder of its own for the script and the preferences, so progress saved by
    // one run does not reach the next.
    TemporaryFolder folder;
    std::vector<std::string> args = {"run",
                                     "--scene",
                                     std::to_string(buildIndex),
                                     "--seconds",
                                     std::to_string(seconds),
                                     "--input",
                                     folder.Write("taps.json", InputScript(taps)).string(),
                                     "--prefs",
                                     (folder.Path() / "prefs.json").string(),
                                     "--trace-kinds",
                                     "event,timescale,death,watch,anim,routine,active",
                                     "--trace",
                                     "-"};
    for (const std::string& watch : watches) {
        // The flag is repeated for each watch, since it is followed by a single argument.
        args.insert(args.end(), {"--watch", watch});
    }
    const ProgramOutcome outcome = RunProgram(args, folder);
    // A failed run is recorded without stopping, and whatever it traced is still returned.
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    ExpectOnlyTheOutcomeLine(outcome.err);
    return {JsonLines(outcome.out)};
}

// A phase's start depends only on the taps before it, so each group's taps are placed from a run
// with those of the groups before.
std::vector<Tap> ClearingTaps(int buildIndex, const std::vector<std::vector<GroupMember>>& groups) {
    std::vector<Tap> taps;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        // Three groups take three runs: the first has only the opening tap, the last also has the
        // taps for groups 0 and 1.
        const std::vector<Json> starts = RunLevel(buildIndex, taps, LevelSeconds).CombatStarts();
        // Group g needs the start at index g, so there must be at least g + 1 of them. Otherwise
        // the taps found so far are returned, as later groups could not be timed either.
        if (starts.size() <= g) {
            ADD_FAILURE() << "no combat phase for group " << g << " of level " << buildIndex;
            return taps;
        }
        std::int64_t frame = Trace::Frame(starts[g]) + AimDelay;
        for (const GroupMember& member : groups[g]) {
            // A hostage takes up no time: with a phase starting at frame 400 and a hostage between
            // two enemies, the taps fall at frames 420 and 450.
            if (!member.hostage) {
                taps.push_back({frame, member.path + HeadTarget});
                frame += TapsApart;
            }
        }
    }
    return taps;
}

}  // namespace testing_support
