#pragma once

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "app/LevelOutcome.h"
#include "app/Options.h"
#include "app/Replay.h"
#include "platform/engine/Engine.h"

namespace app {

// How the frames of a run follow time.
enum class FramePacing {
    // Every frame lasts the options' frame delta: headless runs and pictures, exact at any delta.
    Fixed,
    // Frames last the measured wall-clock time (windowed play): the physics steps of one frame are
    // capped, so that a slow frame does not make the next one slower still.
    WallClock,
};

// One run of the game, headless or in a window: reads the input script, builds the engine with the
// game's types and services and the bot if one plays, opens the trace (a file or standard output),
// loads the start scene, follows how the level ends, and at the end writes the `end` record. The input script is fed in the engine's input phase, so
// both kinds of run apply an action in the same frame and stamp what it logs with that frame's clock.
class Recorder;
class ReplayInput;

class Runner {
public:
    // At most this many physics steps in a frame that follows the wall clock. A 60 Hz frame needs
    // one step of the default 0.02 s, and at most 33 of slow motion's 0.0005 s steps (fewer as the
    // time scale drops), so 100 leaves room for a frame three times too long; a longer frame has
    // stalled, and catching all its steps up would only stall the next one.
    static constexpr int WallClockPhysicsStepCap = 100;

    // Reads the input script, opens the trace and builds the engine for a screen of `options.screen`;
    // false, with a message in `error`, when a file cannot be read or written. Throws UsageError
    // when a --watch names a component type or property that no run could read.
    bool Prepare(const RunOptions& options, FramePacing pacing, std::string& error);
    // With --replay, reads the replay file before Prepare, which then starts the run from it: its
    // scene, screen, bot, input script and preferences (in a temporary store, so that the player's
    // own are left alone), and ticks its deltas. False, with every error naming the file and place.
    bool LoadReplay(const RunOptions& options, std::string& error);
    ~Runner();
    // Loads the start scene; false, with every error on `err`, when it is refused.
    bool LoadStartScene(std::ostream& err);
    // Loads the start scene, ticks the frames of --frames or --seconds (default 5 s) at the frame
    // delta (with --until-outcome, up to the frame the level is won or lost), ends the trace and,
    // unless the trace goes to standard output, prints a summary on `out`. The exit status: 0, or 1
    // when the scene is refused.
    int RunHeadless(std::ostream& out, std::ostream& err);
    // Writes the `end` record, with the level's outcome, and flushes the trace.
    void Finish();
    // After Finish: writes the --record file, or prints on `err` whether the replay matched. The
    // exit status: 0, or 1 when the file cannot be written or the replay diverged.
    int Conclude(std::ostream& err);
    // The replay being played, else null.
    const Replay* LoadedReplay() const { return _replay ? &*_replay : nullptr; }

    platform::Engine& GetEngine() { return *_engine; }
    const LevelOutcome& Level() const { return *_level; }
    bool TraceToStandardOutput() const { return _traceToStandardOutput; }

private:
    std::uint64_t HeadlessFrames() const;
    void StartFromReplay();
    Replay RecordingStart() const;
    int PrintVerdict(std::ostream& err) const;

    RunOptions _options;
    std::ofstream _traceFile;
    bool _traceToStandardOutput = false;
    std::unique_ptr<platform::Engine> _engine;
    LevelOutcome* _level = nullptr;  // a service of the engine
    std::optional<Replay> _replay;
    std::filesystem::path _replayPrefs;  // the replay's temporary preference store
    Recorder* _recorder = nullptr;        // a service of the engine, with --record
    ReplayInput* _replayInput = nullptr;  // a service of the engine, with --replay
};

}  // namespace app
