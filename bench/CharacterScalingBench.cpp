// The frame's cost against the number of characters: 1, 5, 20 or 100 enemies of the shipped
// template standing in a grid on the route, all of them the first fight's. The scene is the first
// level's (its hub, pools, light, canvas, hero, weapons and menus, its floors and walls) with its
// enemies, props and route replaced: the route runs 20 units to the fight's waypoint and on. The
// passive bot makes the opening tap, as `stillshot run --bot passive` does, and nobody shoots back.
//
// Two phases are timed frame by frame, at 1/60 s frames: the hero's travel towards the fight (every
// enemy idle, animated and kinematic), and the fight's first real second (slow motion, 0.0005 s physics
// steps, every enemy turning to the hero and firing). Reported: the median microseconds per frame of
// each phase and the same divided by the number of enemies; linear growth shows as a flat share.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/LevelOutcome.h"
#include "app/Runner.h"
#include "platform/engine/Engine.h"
#include "platform/io/JsonFile.h"

namespace {

using platform::Json;

constexpr double FrameSeconds = 1.0 / 60.0;
constexpr int GridColumns = 10;
constexpr float ColumnSpacing = 1.6f;  // units between two enemies side by side
constexpr float RowSpacing = 2.0f;
constexpr float FirstRow = 30.0f;  // z of the nearest row, 10 units past the fight's waypoint
// The bot taps at 0.5 s; the camera's flight down ends and the hero sets off at about 2.9 s and
// reaches the fight's waypoint at about 6.2 s, where the enemies turn to aim; the slow motion of the
// fight begins at about 9.6 s (fight_starts_at_s). The travel is timed from 3.3 s for 2 s.
constexpr int TravelSkippedFrames = 200;
constexpr int TravelFrames = 120;
constexpr int CombatSkippedFrames = 10;  // the slow-down's first frames
constexpr int CombatFrames = 60;
constexpr int FrameLimit = 60 * 30;

bool Replaced(const Json& object) {
    const std::string name = object.value("name", "");
    const std::string from = object.value("template", "");
    return name == "Route" || name.rfind("Fight Point", 0) == 0 || name.rfind("Look Point", 0) == 0 ||
           from == "templates/Enemy.json" || from == "templates/Box.json" ||
           from == "templates/Barrel.json" || from == "templates/Confetti.json";
}

Json Waypoint(const std::string& id, float z, Json fields) {
    fields["type"] = "Waypoint";
    return {{"name", "Waypoint " + id},
            {"id", id},
            {"position", {0.0f, 0.0f, z}},
            {"components", Json::array({std::move(fields)})}};
}

Json Scene(int enemies) {
    std::ifstream in(std::filesystem::path(STILLSHOT_SOURCE_ASSETS) / "scenes/Level01.json");
    Json level = Json::parse(in);
    Json objects = Json::array();
    for (Json& object : level["objects"]) {
        if (!Replaced(object)) {
            objects.push_back(std::move(object));
        }
    }
    Json ids = Json::array();
    for (int i = 0; i < enemies; ++i) {
        const std::string id = "e" + std::to_string(i);
        const float x = (static_cast<float>(i % GridColumns) - 0.5f * (GridColumns - 1)) * ColumnSpacing;
        const float z = FirstRow + RowSpacing * static_cast<float>(i / GridColumns);
        objects.push_back({{"template", "templates/Enemy.json"},
                           {"name", "Enemy " + std::to_string(i)},
                           {"id", id},
                           {"position", {x, 0.0f, z}},
                           {"rotation", {0.0f, 180.0f, 0.0f}}});
        ids.push_back("#" + id);
    }
    objects.push_back({{"name", "Bench Floor"},
                       {"position", {0.0f, -0.5f, 40.0f}},
                       {"scale", {40.0f, 1.0f, 60.0f}},
                       {"components", Json::array({{{"type", "BoxCollider"}}})}});
    objects.push_back({{"name", "Look Point"}, {"id", "look"}, {"position", {0.0f, 1.6f, FirstRow + 4.0f}}});
    objects.push_back(
        {{"name", "Fight Point"}, {"id", "fight"}, {"position", {0.0f, -2.2f, FirstRow + 4.0f}}});
    objects.push_back({{"name", "Route"},
                       {"children", Json::array({Waypoint("wp01", 0.0f, {{"_nextWaypoint", "#wp02"}}),
                                                 Waypoint("wp02", 20.0f,
                                                          {{"_nextWaypoint", "#wp03"},
                                                           {"_extraLookOption", "SpecialPoint"},
                                                           {"_specialLookPoint", "#look"},
                                                           {"_combatLookPoint", "#fight"},
                                                           {"_enemies", ids}}),
                                                 Waypoint("wp03", 60.0f, Json::object())})}});
    return {{"name", "Character scaling bench"}, {"objects", std::move(objects)}};
}

double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

// The frame times of one play, in microseconds, by phase.
struct PhaseTimes {
    std::vector<double> travel;
    std::vector<double> combat;
    double fightStartsAt = 0.0;  // real seconds from the load to the first slow-motion frame
};

// Plays the scene with the passive bot up to the end of the fight's timed frames (or the outcome),
// adding each timed frame to its phase. An error when the scene is refused.
std::string PlayAndTime(const std::filesystem::path& sceneFile, const std::filesystem::path& folder,
                        PhaseTimes& times) {
    app::RunOptions options;
    options.assets = STILLSHOT_SOURCE_ASSETS;
    options.scene = sceneFile.string();
    options.bot.kind = app::BotKind::Passive;
    options.prefs = folder / "prefs.json";
    std::filesystem::remove(*options.prefs);
    app::Runner runner;
    std::string error;
    std::ostringstream loadErrors;
    if (!runner.Prepare(options, app::FramePacing::Fixed, error) || !runner.LoadStartScene(loadErrors)) {
        return error + loadErrors.str();
    }
    platform::Engine& engine = runner.GetEngine();
    int combatFrame = -1;  // frames since the slow motion began; -1 before
    for (int frame = 0; frame < FrameLimit && !runner.Level().Decided(); ++frame) {
        const bool slowMotion = engine.GetTime().TimeScale() < 1.0f;
        if (combatFrame < 0 && slowMotion) {
            times.fightStartsAt = frame * FrameSeconds;
        }
        combatFrame += combatFrame >= 0 || slowMotion ? 1 : 0;
        const auto start = std::chrono::steady_clock::now();
        engine.Tick(FrameSeconds);
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        if (combatFrame < 0 && frame >= TravelSkippedFrames && frame < TravelSkippedFrames + TravelFrames) {
            times.travel.push_back(us);
        } else if (combatFrame >= CombatSkippedFrames) {
            times.combat.push_back(us);
        }
        if (combatFrame >= CombatSkippedFrames + CombatFrames) {
            break;
        }
    }
    return "";
}

void FrameCostAgainstEnemies(benchmark::State& state) {
    const int enemies = static_cast<int>(state.range(0));
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("stillshot-character-scaling-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path sceneFile = folder / "Scene.json";
    std::ofstream(sceneFile) << Scene(enemies).dump();

    PhaseTimes times;
    for (auto _ : state) {
        const std::string error = PlayAndTime(sceneFile, folder, times);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::filesystem::remove_all(folder);
    if (times.travel.empty() || times.combat.empty()) {
        state.SkipWithError(
            "the hero never reached the fight, or the fight ended before its frames were timed");
        return;
    }
    const double travelUs = Median(times.travel);
    const double combatUs = Median(times.combat);
    state.counters["travel_us_per_frame"] = travelUs;
    state.counters["combat_us_per_frame"] = combatUs;
    state.counters["travel_us_per_enemy"] = travelUs / enemies;
    state.counters["combat_us_per_enemy"] = combatUs / enemies;
    state.counters["fight_starts_at_s"] = times.fightStartsAt;
    state.counters["combat_frames"] =
        static_cast<double>(times.combat.size()) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(FrameCostAgainstEnemies)
    ->Arg(1)
    ->Arg(5)
    ->Arg(20)
    ->Arg(100)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
