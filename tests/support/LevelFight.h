#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/io/JsonFile.h"

// Whole-game runs of the shipped levels: the first tap, then taps at characters' heads through the
// program's input script, read back from its trace.
namespace testing_support {

extern const std::string MainCamera;
// A character's tap target below its object: the head bone's origin is the neck joint, below the
// skull's collider, so taps aim at the skull.
extern const std::string HeadTarget;
constexpr double LevelSeconds = 75.0;  // real seconds: any level's route with its slowed phases

platform::Json ReadShippedScene(const std::string& file);  // a file under assets/scenes
// The scene files of assets/build.json in build order, as names under assets/scenes.
std::vector<std::string> ShippedBuildList();
// The build index of a scene file under assets/scenes (e.g. "Level07.json"), so that a level's tests
// follow it when levels are inserted before it; -1 when it is not listed.
int ShippedBuildIndex(const std::string& file);

// A character of a waypoint's group, by its object path.
struct GroupMember {
    std::string path;
    bool hostage = false;
};
// The groups of a level's waypoints in file order, which is their order along the route.
std::vector<std::vector<GroupMember>> GroupsOf(const platform::Json& scene);
int EnemyCount(const std::vector<std::vector<GroupMember>>& groups);

struct Tap {
    std::int64_t frame;
    std::string object;  // tapped where the main camera sees its origin
};

// The input script of the first tap (the middle of the screen at 0.5 s) and `taps`.
std::string InputScript(const std::vector<Tap>& taps);

// The trace of one run, with the lookups the checks share.
struct Trace {
    std::vector<platform::Json> records;

    std::vector<platform::Json> Of(const std::string& kind) const;
    std::vector<platform::Json> Events(const std::string& name) const;
    // Starts of routine `name` of owners whose path begins with `owner`.
    std::vector<platform::Json> RoutineStarts(const std::string& owner, const std::string& name) const;
    // The attack controller's phases: its Combat routine raises OnCombatStart as it starts.
    std::vector<platform::Json> CombatStarts() const { return RoutineStarts("Hero", "Combat"); }
    // Every projectile's flight from a pool, the hero's and the enemies'.
    std::vector<platform::Json> Shots() const { return RoutineStarts("Pools/", "FlightProcess"); }
    std::vector<platform::Json> Watched(const std::string& path) const;
    std::vector<platform::Json> Anims(const std::string& objectPrefix, const std::string& param) const;
    // The first time-scale change after `frame` whose physics step is `step`.
    std::optional<platform::Json> StepChangeAfter(std::int64_t frame, float step) const;
    // The first time-scale change at or after `frame` to exactly `scale`.
    std::optional<platform::Json> ScaleReached(std::int64_t frame, float scale) const;

    static std::int64_t Frame(const platform::Json& record) { return record["frame"].get<std::int64_t>(); }
    static double Real(const platform::Json& record) { return record["real"].get<double>(); }
};

std::vector<std::int64_t> FramesOf(const std::vector<platform::Json>& records);

// Runs level `buildIndex` for `seconds` of real time with the first tap and `taps`, tracing events,
// time scales, deaths, animation parameters, routines and the `watches` (--watch arguments).
Trace RunLevel(int buildIndex, const std::vector<Tap>& taps, double seconds,
               const std::vector<std::string>& watches = {});

// Taps at every enemy's head of each group, one after another at the pistol's pace, from just after
// its phase begins; hostages are spared.
std::vector<Tap> ClearingTaps(int buildIndex, const std::vector<std::vector<GroupMember>>& groups);

}  // namespace testing_support
