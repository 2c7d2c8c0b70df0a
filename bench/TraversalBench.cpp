// The hero's travel along a long authored route: the traversal, locomotion and view rotation of
// every frame, with the physics, animation and UI services of a level around them. Steady travel
// must not touch the heap; the figure reported is the allocations per frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/GameEngine.h"
#include "flow/EventsManager.h"
#include "path/WaypointsHandler.h"
#include "platform/io/LoadErrors.h"
#include "support/HeapAllocations.h"

namespace {

constexpr int RouteWaypoints = 40;
constexpr double FrameSeconds = 1.0 / 60.0;

// Floor runs, wall runs on either side and a jump every fifth waypoint, 5 units apart.
std::string RouteScene() {
    std::string waypoints;
    for (int i = 0; i < RouteWaypoints; ++i) {
        const char* surface = i % 4 == 1 ? "WallRight" : i % 4 == 3 ? "WallLeft" : "Floor";
        std::string fields = R"("_surface": ")" + std::string(surface) + "\"";
        if (i % 5 == 4) {
            fields += R"(, "_trajectory": "JumpCurve", "_jumpAngle": 45)";
        }
        if (i + 1 < RouteWaypoints) {
            fields += R"(, "_nextWaypoint": "#w)" + std::to_string(i + 1) + "\"";
        }
        waypoints += std::string(i == 0 ? "" : ",") + R"({"name": "W)" + std::to_string(i) + R"(", "id": "w)" +
                     std::to_string(i) + R"(", "position": [)" + std::to_string(i % 2) + ", 0, " +
                     std::to_string(5 * i) + R"(], "components": [{"type": "Waypoint", )" + fields + "}]}";
    }
    return R"({"objects": [
        {"name": "Hub", "components": [{"type": "EventsManager"}]},
        {"name": "Hero", "id": "hero", "components": [
            {"type": "WaypointsHandler", "_movementController": "#hero", "_rotateController": "#hero",
             "_startWaypoint": "#w0"},
            {"type": "PlayerMovementController", "_playerAnimator": "#hero", "_speedAnimRatio": "#hero",
             "_defaultSpeed": 5},
            {"type": "MoveAndAnimSpeedRatio", "_movementSpeedRatio": 5},
            {"type": "PlayerRotateController", "_movementController": "#hero"},
            {"type": "AnimationController"}]},
        {"name": "Route", "children": [)" +
           waypoints + "]}]}";
}

void TraversalOfAFortyWaypointRoute(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "stillshot-bench-route";
    std::filesystem::create_directories(folder);
    const auto file = folder / "Route.json";
    std::ofstream(file) << RouteScene();

    platform::EngineSettings settings;
    settings.assetsRoot = STILLSHOT_SOURCE_ASSETS;
    settings.prefsFile = folder / "unused-prefs.json";
    settings.logToStandardError = false;
    auto engine = app::MakeGameEngine(std::move(settings));
    platform::LoadErrors errors;
    if (!engine->Scenes().LoadFileNow(file, errors)) {
        state.SkipWithError(errors.Format().c_str());
        return;
    }
    engine->Tick(FrameSeconds);
    game::EventsManager::Instance->StartMoving();
    // Warm-up: the first segments fill what the travel reuses.
    for (int frame = 0; frame < 120; ++frame) {
        engine->Tick(FrameSeconds);
    }
    const auto* handler = engine->FindComponent<game::WaypointsHandler>();
    const std::size_t before = testing_support::HeapAllocations();
    // The frame that ends a segment and the one that starts the next (its routine's frame comes from
    // the heap) are boundaries; every other frame of the travel must allocate nothing.
    double allocatingFramesInsideASegment = 0.0;
    bool previousFrameEndedASegment = false;
    double segmentsRun = 0.0;
    for (auto _ : state) {
        const game::Waypoint* segment = handler->CurrentWaypoint();
        const std::size_t frameStart = testing_support::HeapAllocations();
        engine->Tick(FrameSeconds);
        const bool endedASegment = handler->CurrentWaypoint() != segment;
        if (testing_support::HeapAllocations() != frameStart && !endedASegment && !previousFrameEndedASegment) {
            ++allocatingFramesInsideASegment;
        }
        previousFrameEndedASegment = endedASegment;
        segmentsRun += endedASegment ? 1.0 : 0.0;
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(testing_support::HeapAllocations() - before) / static_cast<double>(state.iterations());
    state.counters["allocating_frames_inside_a_segment"] = allocatingFramesInsideASegment;
    state.counters["segments_run"] = segmentsRun;
    std::filesystem::remove_all(folder);
}

}  // namespace

// 1,500 frames of 1/60 s stay within the route's 39 segments of about a second each.
BENCHMARK(TraversalOfAFortyWaypointRoute)->Iterations(1500)->Unit(benchmark::kMicrosecond);
