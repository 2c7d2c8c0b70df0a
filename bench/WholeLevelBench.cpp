// A whole shipped level played headless by the aiming bot, as `stillshot run --scene N --bot aim
// --until-outcome` plays it (the same Runner, 1/60 s frames), from the frame after the bot's first
// tap to the frame the level is decided, against the same level's physics steps on Bullet alone.
// Run it on one core (`taskset -c N`).
//
// Each run first plays the level untimed, recording what the game asked of Bullet
// (BulletStepRecording). Then, three times in turn, it plays the level again timed frame by frame (a
// steady clock around Bullet's own step, the world's stepSimulation reached through the physics
// layer's step observer, gives Bullet's share) and replays the recording on a bare
// btDiscreteDynamicsWorld; the fastest of each counts. The game is deterministic, so every play
// makes the same steps (same_play says so).
//
// Reported, per level:
//   real_x         the frame deltas summed (the real seconds a player spends in the level) over the
//                  wall seconds of the frames; goal at least 100
//   game_time_x    the scaled game time over the same wall seconds: slow motion (a fifth) runs
//                  0.0005 s physics steps, so it counts less game time for more steps
//   bullet_share   the share of the frame time spent inside Bullet's step
//   game_ms, bullet_in_game_ms, bullet_alone_ms   the level's frames, Bullet's steps within them,
//                  and the same steps replayed on Bullet alone (its changes and steps)
//   own_ms         game_ms less bullet_in_game_ms: the game's own code around Bullet
//   ratio          game_ms over bullet_alone_ms; goal at most 1.25
//   bullet_alone_real_x   real_x as Bullet alone would reach it: the floor under any game code
//   game_manifolds_per_step, alone_manifolds_per_step   the contact manifolds of either world, on
//                  average: the replay's ragdolls fall their own way, so its collision work is alike,
//                  not the same
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "BulletStepRecording.h"
#include "app/LevelOutcome.h"
#include "app/Runner.h"
#include "flow/EventsManager.h"
#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int FirstLevel = 1;  // build indices: 0 is the manager scene
constexpr int LastLevel = 10;
constexpr double FrameSeconds = 1.0 / 60.0;
constexpr long long FrameLimit = 60LL * 60 * 10;  // ten minutes of play: a level left undecided
constexpr int Rounds = 3;                         // timed plays, each followed by a replay on Bullet alone

// Sums the wall time of Bullet's own steps.
class StepClock : public platform::PhysicsStepObserver {
public:
    void BeforeBulletStep(btDiscreteDynamicsWorld&, const platform::BulletStep&) override {
        _start = Clock::now();
    }
    void AfterBulletStep(btDiscreteDynamicsWorld&, const platform::BulletStep&) override {
        _inside += Clock::now() - _start;
        ++_steps;
    }

    double Seconds() const { return std::chrono::duration<double>(_inside).count(); }
    long long Steps() const { return _steps; }

private:
    Clock::time_point _start;
    Clock::duration _inside{0};
    long long _steps = 0;
};

struct Play {
    bool decided = false;
    std::string outcome;
    std::string error;
    long long frames = 0;
    double realSeconds = 0.0;    // the frame deltas summed
    double scaledSeconds = 0.0;  // the game clock's scaled time over the same frames
    double wallSeconds = 0.0;    // the frames' own wall time, outside the load
};

// Loads the level through the Runner with the aiming bot and ticks it to its first tap untimed,
// then to its outcome timed, the observer watching every Bullet step from the first tap on.
Play PlayLevel(int level, const std::filesystem::path& folder, platform::PhysicsStepObserver& observer) {
    Play play;
    app::RunOptions options;
    options.assets = STILLSHOT_SOURCE_ASSETS;
    options.scene = std::to_string(level);
    options.frameDelta = FrameSeconds;
    options.bot.kind = app::BotKind::Aim;
    options.untilOutcome = true;
    options.prefs = folder / "prefs.json";
    std::filesystem::remove(*options.prefs);
    app::Runner runner;
    std::ostringstream loadErrors;
    if (!runner.Prepare(options, app::FramePacing::Fixed, play.error) || !runner.LoadStartScene(loadErrors)) {
        play.error += loadErrors.str();
        return play;
    }
    platform::Engine& engine = runner.GetEngine();
    bool tapped = false;
    const platform::EventConnection firstTap =
        game::EventsManager::Instance->OnFirstTap.Subscribe([&tapped] { tapped = true; });
    for (long long frame = 0; frame < FrameLimit && !tapped; ++frame) {
        engine.Tick(FrameSeconds);
    }
    if (!tapped) {
        play.error = "the bot never made the first tap";
        return play;
    }
    platform::Physics(engine).ObserveSteps(&observer);
    const double scaledAtStart = engine.GetTime().SinceStart();
    const Clock::time_point start = Clock::now();
    while (play.frames < FrameLimit && !runner.Level().Decided()) {
        engine.Tick(FrameSeconds);
        ++play.frames;
    }
    play.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    platform::Physics(engine).ObserveSteps(nullptr);
    play.realSeconds = static_cast<double>(play.frames) * FrameSeconds;
    play.scaledSeconds = engine.GetTime().SinceStart() - scaledAtStart;
    play.decided = runner.Level().Decided();
    play.outcome = app::OutcomeName(runner.Level().Result());
    return play;
}

// The fastest of the timed plays and of the replays on Bullet alone.
struct Fastest {
    Play play;
    StepClock clock;
    double alone = 0.0;  // wall seconds of the replay
};

// The timed plays and the replays take turns, so that a change in the machine's load falls on both.
Fastest PlayAgainstBulletAlone(int level, const std::filesystem::path& folder,
                               bench::BulletStepRecording& recording) {
    Fastest fastest;
    for (int round = 0; round < Rounds; ++round) {
        StepClock clock;
        const Play timed = PlayLevel(level, folder, clock);
        if (!timed.error.empty()) {
            fastest.play = timed;
            return fastest;
        }
        if (round == 0 || timed.wallSeconds < fastest.play.wallSeconds) {
            fastest.play = timed;
            fastest.clock = clock;
        }
        const double replay = recording.ReplayOnBareWorld();
        fastest.alone = round == 0 ? replay : std::min(fastest.alone, replay);
    }
    return fastest;
}

void Report(benchmark::State& state, int level, const Fastest& fastest, const Play& recorded,
            const bench::BulletStepRecording& recording) {
    const Play& play = fastest.play;
    const auto steps = static_cast<double>(recording.Steps());
    state.SetLabel("Level" + std::to_string(level) + " " + play.outcome);
    state.counters["real_x"] = play.realSeconds / play.wallSeconds;
    state.counters["game_time_x"] = play.scaledSeconds / play.wallSeconds;
    state.counters["bullet_share"] = fastest.clock.Seconds() / play.wallSeconds;
    state.counters["game_ms"] = play.wallSeconds * 1e3;
    state.counters["bullet_in_game_ms"] = fastest.clock.Seconds() * 1e3;
    state.counters["bullet_alone_ms"] = fastest.alone * 1e3;
    state.counters["own_ms"] = (play.wallSeconds - fastest.clock.Seconds()) * 1e3;
    state.counters["ratio"] = play.wallSeconds / fastest.alone;
    state.counters["bullet_alone_real_x"] = play.realSeconds / fastest.alone;
    state.counters["frames"] = static_cast<double>(play.frames);
    state.counters["physics_steps"] = static_cast<double>(fastest.clock.Steps());
    const bool samePlay = recorded.frames == play.frames &&
                          recording.Steps() == static_cast<std::size_t>(fastest.clock.Steps());
    state.counters["same_play"] = samePlay ? 1.0 : 0.0;
    state.counters["game_manifolds_per_step"] = static_cast<double>(recording.GameManifolds()) / steps;
    state.counters["alone_manifolds_per_step"] = static_cast<double>(recording.ReplayManifolds()) / steps;
}

void WholeLevelAgainstBulletAlone(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("stillshot-whole-level-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (auto _ : state) {
        bench::BulletStepRecording recording;
        const Play recorded = PlayLevel(level, folder, recording);
        if (!recorded.error.empty() || !recorded.decided) {
            state.SkipWithError(recorded.error.empty() ? "the level was not decided in ten minutes"
                                                       : recorded.error.c_str());
            break;
        }
        const Fastest fastest = PlayAgainstBulletAlone(level, folder, recording);
        if (!fastest.play.error.empty()) {
            state.SkipWithError(fastest.play.error.c_str());
            break;
        }
        Report(state, level, fastest, recorded, recording);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace

BENCHMARK(WholeLevelAgainstBulletAlone)
    ->DenseRange(FirstLevel, LastLevel)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
