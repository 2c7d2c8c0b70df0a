#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/GameEngine.h"
#include "frontend/FrameRenderer.h"
#include "frontend/desktop/Window.h"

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

}  // namespace
