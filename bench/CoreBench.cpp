#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "app/GameEngine.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Routine.h"
#include "support/HeapAllocations.h"

namespace {

platform::EngineSettings QuietSettings() {
    platform::EngineSettings settings;
    settings.assetsRoot = STILLSHOT_SOURCE_ASSETS;
    settings.prefsFile = std::filesystem::temp_directory_path() / "stillshot-bench-unused-prefs.json";
    settings.logToStandardError = false;
    return settings;
}

// An engine with every service running an empty scene, with its preferences in a file that is
// never written.
std::unique_ptr<platform::Engine> MakeQuietEngine() {
    auto engine = app::MakeGameEngine(QuietSettings());
    engine->Scenes().LoadEmpty("Bench");
    return engine;
}

// The engine core alone, without services: what the scheduler itself costs.
std::unique_ptr<platform::Engine> MakeCoreEngine() {
    auto engine = std::make_unique<platform::Engine>(QuietSettings());
    engine->Scenes().LoadEmpty("Bench");
    return engine;
}

struct Idle : platform::Behaviour {};

struct Waiter : platform::Behaviour {
    platform::Routine WaitTwoFrames() {
        co_await platform::NextFrame();
        co_await platform::NextFrame();
    }
    platform::Routine WaitForever() {
        for (;;) {
            co_await platform::NextFrame();
        }
    }
};

// One frame of a scene of 1,000 live behaviours with empty hooks: the cost of the frame's passes.
void EmptyFrameWithThousandBehaviours(benchmark::State& state) {
    auto engine = MakeQuietEngine();
    platform::Scene& scene = *engine->Scenes().ActiveScene();
    for (int i = 0; i < 1000; ++i) {
        scene.CreateObject("Idle").AddComponent<Idle>();
    }
    engine->Tick(1.0 / 60.0);
    for (auto _ : state) {
        engine->Tick(1.0 / 60.0);
    }
}
BENCHMARK(EmptyFrameWithThousandBehaviours)->Unit(benchmark::kMicrosecond);

// Starting 1,000 routines and resuming each of them twice, over two frames, until they end.
void StartAndResumeThousandRoutines(benchmark::State& state) {
    auto engine = MakeQuietEngine();
    Waiter& host = engine->Scenes().ActiveScene()->CreateObject("Host").AddComponent<Waiter>();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            host.StartRoutine(host.WaitTwoFrames());
        }
        engine->Tick(1.0 / 60.0);
        engine->Tick(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(StartAndResumeThousandRoutines)->Unit(benchmark::kMicrosecond);

// Resuming 1,000 running routines once each frame; reports the allocations a resumption makes,
// which must be none once the scheduler's queues have grown to their working size.
void ResumeThousandRoutines(benchmark::State& state) {
    auto engine = MakeCoreEngine();
    Waiter& host = engine->Scenes().ActiveScene()->CreateObject("Host").AddComponent<Waiter>();
    for (int i = 0; i < 1000; ++i) {
        host.StartRoutine(host.WaitForever());
    }
    engine->Tick(1.0 / 60.0);
    engine->Tick(1.0 / 60.0);
    // Counted over a window of its own: the benchmark library allocates now and then while timing.
    constexpr int CountedFrames = 600;
    const std::size_t before = testing_support::HeapAllocations();
    for (int frame = 0; frame < CountedFrames; ++frame) {
        engine->Tick(1.0 / 60.0);
    }
    state.counters["allocations per resumption"] =
        static_cast<double>(testing_support::HeapAllocations() - before) / (CountedFrames * 1000.0);
    for (auto _ : state) {
        engine->Tick(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(ResumeThousandRoutines)->Unit(benchmark::kMicrosecond);

struct Counter {
    int calls = 0;
    void Hit(float) { ++calls; }
};

// Raising an event with 10 member-function subscribers.
void RaiseEventWithTenSubscribers(benchmark::State& state) {
    std::vector<Counter> counters(10);
    platform::Event<void(float)> event;
    std::vector<platform::EventConnection> connections;
    for (Counter& counter : counters) {
        connections.push_back(event.Subscribe(&counter, &Counter::Hit));
    }
    for (auto _ : state) {
        event.Raise(2.4f);
    }
    benchmark::DoNotOptimize(counters[0].calls);
}
BENCHMARK(RaiseEventWithTenSubscribers);

}  // namespace

// A ragdoll's write-back: twelve bones, each the child of the one before, given world poses root
// first, as the physics layer writes awake bodies after a step. Each write maps the world position
// through every ancestor.
void WriteWorldPosesDownAChain(benchmark::State& state) {
    auto engine = MakeCoreEngine();
    platform::Scene& scene = *engine->Scenes().ActiveScene();
    constexpr int Bones = 12;
    std::vector<platform::Transform*> bones;
    for (int i = 0; i < Bones; ++i) {
        platform::Transform& bone = scene.CreateObject("Bone").GetTransform();
        if (!bones.empty()) {
            bone.SetParent(bones.back(), false);
        }
        bone.SetLocalPosition({0.0f, 0.1f, 0.0f});
        bone.SetLocalRotation(platform::math::FromEuler({5.0f, 10.0f, 0.0f}));
        bones.push_back(&bone);
    }
    float drift = 0.0f;
    for (auto _ : state) {
        drift += 1e-4f;
        for (int i = 0; i < Bones; ++i) {
            const float height = 0.1f * static_cast<float>(i + 1);
            bones[static_cast<std::size_t>(i)]->SetPositionAndRotation(
                {drift, height, 0.0f}, platform::math::FromEuler({drift, 10.0f * static_cast<float>(i), 0.0f}));
        }
        benchmark::DoNotOptimize(bones.back()->LocalPosition());
    }
}
BENCHMARK(WriteWorldPosesDownAChain)->Unit(benchmark::kNanosecond);
