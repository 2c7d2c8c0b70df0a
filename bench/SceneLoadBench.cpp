// Loading each scene of the build list from disk: the manager scene (index 0) and the ten levels.
// Each load starts in a fresh engine, so that nothing of an earlier load (templates, meshes, the
// previous scene to tear down) is cached or paid for; the engine is built outside the timing. The
// time is that of `SceneManager::LoadNow`: reading and parsing the scene file and its templates,
// building and linking the objects, and bringing them to life (creation and enabled). Reported:
// the median, fastest and slowest milliseconds over the loads of one run; the goal is 10 ms. Each
// engine then loads the same scene again, as RETRY does: the engine's assets (templates, animation
// sets, pictures, meshes) are loaded by then, and the old scene is torn down within the timing;
// `again_median_ms` is the median of those.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameEngine.h"
#include "platform/engine/Engine.h"
#include "platform/io/LoadErrors.h"

namespace {

constexpr int LoadsPerRun = 15;
constexpr int ManagerAndLevels = 11;  // the build list: the manager scene, then Level01..Level10

std::unique_ptr<platform::Engine> FreshEngine(const std::filesystem::path& folder) {
    platform::EngineSettings settings;
    settings.assetsRoot = STILLSHOT_SOURCE_ASSETS;
    settings.prefsFile = folder / "prefs.json";
    settings.logToStandardError = false;
    return app::MakeGameEngine(std::move(settings));
}

// Milliseconds of one LoadNow; a refused load leaves its errors in `errors`.
double TimedLoad(platform::Engine& engine, int buildIndex, platform::LoadErrors& errors) {
    const auto start = std::chrono::steady_clock::now();
    engine.Scenes().LoadNow(buildIndex, errors);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void LoadSceneFromDisk(benchmark::State& state) {
    const int buildIndex = static_cast<int>(state.range(0));
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("stillshot-scene-load-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::vector<double> milliseconds;
    std::vector<double> again;
    milliseconds.reserve(LoadsPerRun);
    again.reserve(LoadsPerRun);
    for (auto _ : state) {
        for (int load = 0; load < LoadsPerRun; ++load) {
            auto engine = FreshEngine(folder);
            platform::LoadErrors errors;
            if (!engine->Scenes().LoadBuildList(errors)) {
                state.SkipWithError(errors.Format().c_str());
                return;
            }
            const double first = TimedLoad(*engine, buildIndex, errors);
            const double second = TimedLoad(*engine, buildIndex, errors);
            if (!errors.Empty()) {
                state.SkipWithError(errors.Format().c_str());
                return;
            }
            milliseconds.push_back(first);
            again.push_back(second);
            state.SetLabel(engine->Scenes().BuildList()[static_cast<std::size_t>(buildIndex)]);
        }
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    std::sort(again.begin(), again.end());
    state.counters["again_median_ms"] = again[again.size() / 2];
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["fastest_ms"] = milliseconds.front();
    state.counters["slowest_ms"] = milliseconds.back();
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(LoadSceneFromDisk)
    ->DenseRange(0, ManagerAndLevels - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
