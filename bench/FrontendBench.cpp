#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/BotPlayer.h"
#include "app/GameEngine.h"
#include "combat/PlayerAttackController.h"
#include "frontend/FrameRenderer.h"
#include "frontend/desktop/Window.h"
#include "platform/render/PostProcessVolume.h"
#include "support/HeapAllocations.h"

namespace {

// Frames of the window at a phone's 540 × 960 pixels: the engine's tick, the drawing and the swap,
// waited for to the end (glFinish), on whatever GL the machine has (Mesa's software renderer on a
// machine without a GPU). The "fps" counter is frames a second of wall time.

frontend::Window& BenchWindow() {
    static const std::unique_ptr<frontend::Window> window = [] {
        frontend::WindowSettings settings;
        settings.size = {540.0f, 960.0f};
        settings.videoDriver = "offscreen";
        settings.vsync = false;
        std::string error;
        auto opened = frontend::Window::Open(settings, error);
        if (opened == nullptr) {
            throw std::runtime_error(error);
        }
        return opened;
    }();
    return *window;
}

std::unique_ptr<platform::Engine> MakeEngine(const std::filesystem::path& assets) {
    platform::EngineSettings settings;
    settings.assetsRoot = assets;
    settings.prefsFile = std::filesystem::temp_directory_path() / "stillshot-bench-unused-prefs.json";
    settings.logToStandardError = false;
    settings.screenSize = BenchWindow().PixelSize();
    return app::MakeGameEngine(std::move(settings));
}

void RunFrames(benchmark::State& state, platform::Engine& engine) {
    frontend::FrameRenderer renderer(engine);
    for (auto _ : state) {
        engine.Tick(1.0 / 60.0);
        renderer.Draw();
        BenchWindow().SwapBuffers();
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The shipped game from its first scene: the manager scene hands over to the first level.
void FrameOfTheDefaultLevel(benchmark::State& state) {
    auto engine = MakeEngine(STILLSHOT_SOURCE_ASSETS);
    platform::LoadErrors errors;
    if (!engine->Scenes().LoadBuildList(errors) || !engine->Scenes().LoadNow(0, errors)) {
        state.SkipWithError(errors.Format().c_str());
        return;
    }
    for (int frame = 0; frame < 30; ++frame) {
        engine->Tick(1.0 / 60.0);
    }
    RunFrames(state, *engine);
}
BENCHMARK(FrameOfTheDefaultLevel)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frontend's fixture scenes: five lit shapes, a UI image and a title; a particle fountain.
void FrameOfAFixtureScene(benchmark::State& state, const char* scene) {
    const std::filesystem::path fixtures =
        std::filesystem::path(STILLSHOT_SOURCE_ASSETS).parent_path() / "tests" / "fixtures" / "frontend";
    auto engine = MakeEngine(fixtures);
    platform::LoadErrors errors;
    if (!engine->Scenes().LoadFileNow(fixtures / "scenes" / scene, errors)) {
        state.SkipWithError(errors.Format().c_str());
        return;
    }
    RunFrames(state, *engine);
}
BENCHMARK_CAPTURE(FrameOfAFixtureScene, Shapes, "Shapes.json")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(FrameOfAFixtureScene, Motion, "Motion.json")->Unit(benchmark::kMillisecond)->UseRealTime();

// Real seconds a level may take to reach its first fight with the vignette drawn in full.
constexpr double MaxSecondsToTheFight = 60.0;
// The volume's weight from which the vignette counts as in full: it eases toward 1 and stops
// within a tolerance of it.
constexpr float FullVignetteWeight = 0.95f;

bool VignetteInFull(platform::Engine& engine) {
    for (const platform::PostProcessVolume* volume : engine.FindComponents<platform::PostProcessVolume>()) {
        if (volume->IsLive() && volume->Weight() >= FullVignetteWeight) {
            return true;
        }
    }
    return false;
}

// Ticks the level from its start, a passive bot tapping to start it, until the first combat phase
// runs with its vignette in full; false when it never does.
bool PlayIntoTheFirstFight(platform::Engine& engine) {
    app::BotSettings bot;
    bot.kind = app::BotKind::Passive;
    engine.RunInPhase(platform::FramePhase::Input, engine.AddService<app::BotPlayer>(engine, bot));
    for (double seconds = 0.0; seconds < MaxSecondsToTheFight; seconds += 1.0 / 60.0) {
        engine.Tick(1.0 / 60.0);
        const auto* controller = engine.FindComponent<game::PlayerAttackController>();
        if (controller != nullptr && controller->InCombat() && VignetteInFull(engine)) {
            return true;
        }
    }
    return false;
}

// One frame of a level's first fight, time slowed and the vignette in full, drawn again and again
// without ticking (the frame is the same each time, so only the drawing is measured): the
// milliseconds a frame, "fps", the heap allocations of the drawing after the first frame
// ("new_per_frame"), and what a frame cost the GL: "draw_calls", "state_changes" and "triangles".
void DrawnFrameOfTheFirstFight(benchmark::State& state) {
    auto engine = MakeEngine(STILLSHOT_SOURCE_ASSETS);
    platform::LoadErrors errors;
    const int level = static_cast<int>(state.range(0));
    if (!engine->Scenes().LoadBuildList(errors) || !engine->Scenes().LoadNow(level, errors)) {
        state.SkipWithError(errors.Format().c_str());
        return;
    }
    if (!PlayIntoTheFirstFight(*engine)) {
        state.SkipWithError("the level never reached a fight with the vignette in full");
        return;
    }
    frontend::FrameRenderer renderer(*engine);
    renderer.Draw();
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = testing_support::HeapAllocations();
        renderer.Draw();
        allocations += testing_support::HeapAllocations() - before;
        BenchWindow().SwapBuffers();
        glFinish();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["new_per_frame"] = static_cast<double>(allocations) / frames;
    const frontend::FrameStatistics& drawn = renderer.Statistics();
    state.counters["draw_calls"] = drawn.drawCalls;
    state.counters["state_changes"] = drawn.stateChanges;
    state.counters["triangles"] = static_cast<double>(drawn.triangles);
}
BENCHMARK(DrawnFrameOfTheFirstFight)
    ->ArgName("level")
    ->Arg(1)
    ->Arg(5)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
