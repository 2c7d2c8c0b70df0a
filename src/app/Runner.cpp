/*
 * Sets up a game engine for one run, drives that run and reports how it went, as an exit status
 * and text on the given streams. LoadReplay comes first, because Prepare looks at the loaded
 * replay and lets its start conditions overwrite the copied options before it builds the engine
 * and its services. RunHeadless then loads the start scene, ticks the frames and calls Finish.
 * Conclude comes last and either writes the recording or gives the replay's verdict.
 */
#include "app/Runner.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <fstream>
#include <iostream>
#include <optional>
#include <system_error>

#include "app/BotPlayer.h"
#include "app/GameEngine.h"
#include "app/InputScript.h"
#include "app/Recorder.h"
#include "app/ReplayInput.h"
#include "app/ScriptedInput.h"
#include "app/StartScene.h"
#include "app/WatchTrace.h"

namespace app {

namespace {

// Used when neither a replay, a frame count nor a duration sets the length: at 1/60 s a frame it
// gives 300 frames.
constexpr double DefaultSeconds = 5.0;

// Watches are what the command line asked to see of a run, not how the run went: a replay is
// compared without them.
const std::vector<std::string> UnhashedKinds = {"watch"};

// The store as the run will find it: an object, or empty when it is missing or not one.
platform::Json ReadPrefsAtStart(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return platform::Json::object();
    }
    // Parsing without exceptions turns malformed text into a discarded value, which is not an
    // object and so ends as an empty store.
    platform::Json values = platform::Json::parse(in, nullptr, false);
    return values.is_object() ? values : platform::Json::object();
}

// An empty result with an empty error means that no script was asked for, so callers must tell
// failure by the error text.
std::optional<InputScript> LoadInput(const RunOptions& options, const std::optional<Replay>& replay,
                                     std::string& error) {
    platform::LoadErrors errors;
    std::optional<InputScript> input;
    if (replay && replay->input) {
        input = InputScript::Parse(*replay->input, options.replay->string() + " /input", errors);
    } else if (options.input) {
        input = InputScript::Load(*options.input, errors);
    }
    error = errors.Format();
    return input;
}

}  // namespace

Runner::~Runner() {
    // The engine goes first, while the replay its ReplayInput refers to and the trace stream it
    // was given still exist, and before its preference file is deleted.
    _engine.reset();
    // Set only by StartFromReplay, so a preference file named in the options is not deleted here.
    if (!_replayPrefs.empty()) {
        std::error_code ignored;
        std::filesystem::remove(_replayPrefs, ignored);
        std::filesystem::remove(_replayPrefs.string() + ".lock", ignored);
    }
}

bool Runner::LoadReplay(const RunOptions& options, std::string& error) {
    if (!options.replay) {
        return true;
    }
    platform::LoadErrors errors;
    _replay = Replay::Load(*options.replay, errors);
    error = errors.Format();
    return _replay.has_value();
}

// Overwrites the options that shape the run, so the rest of Prepare needs no separate path for
// them. A recording without a bot puts default settings in place of a bot from the command line.
void Runner::StartFromReplay() {
    _options.scene = _replay->scene;
    _options.screen = _replay->screen;
    _options.bot = _replay->bot.value_or(BotSettings{});
    // The process id keeps replays running at the same time apart: process 4242 uses
    // stillshot-replay-4242-prefs.json.
    _replayPrefs = std::filesystem::temp_directory_path() /
                   ("stillshot-replay-" + std::to_string(::getpid()) + "-prefs.json");
    // The temporary stream closes at the end of this statement, so the store is on disk before the
    // engine is made.
    std::ofstream(_replayPrefs, std::ios::binary | std::ios::trunc) << _replay->prefs.dump();
    _options.prefs = _replayPrefs;
}

// Must run before the engine is made, since the run itself may change the preferences captured
// here.
Replay Runner::RecordingStart() const {
    Replay start;
    start.version = STILLSHOT_VERSION;
    start.scene = _options.scene;
    start.screen = _options.screen;
    start.prefs = ReadPrefsAtStart(_options.prefs.value_or(platform::PreferenceStore::DefaultPath()));
    if (_options.bot.kind != BotKind::None) {
        start.bot = _options.bot;
    }
    // The script is kept as raw JSON, which LoadInput parses again on replay.
    if (_options.input) {
        platform::LoadErrors ignored;
        start.input = platform::ReadJsonFile(*_options.input, _options.input->string(), ignored);
    }
    return start;
}

bool Runner::Prepare(const RunOptions& options, FramePacing pacing, std::string& error) {
    _options = options;
    if (_replay) {
        StartFromReplay();
    }
    // Has to follow StartFromReplay, and stops here on a bad script before a trace file is
    // truncated or an engine made.
    std::optional<InputScript> input = LoadInput(_options, _replay, error);
    if (!error.empty()) {
        return false;
    }
    platform::EngineSettings settings;
    // Only a recording, which stores the hash, and a replay, which compares it, need the trace
    // hashed.
    settings.hashTrace = _options.record || _replay;
    settings.unhashedKinds = UnhashedKinds;
    settings.assetsRoot = FindAssets(_options.assets);
    settings.screenSize = _options.screen;
    settings.traceKinds = _options.traceKinds;
    if (_options.prefs) {
        settings.prefsFile = *_options.prefs;
    }
    if (pacing == FramePacing::WallClock) {
        settings.maxPhysicsStepsPerFrame = WallClockPhysicsStepCap;
    }
    // A replay steps as its recording did, headless or not: a capped frame dropped steps there.
    if (_replay) {
        settings.maxPhysicsStepsPerFrame = _replay->physicsStepCap;
    }
    if (_options.trace) {
        if (*_options.trace == "-") {
            settings.traceStream = &std::cout;
            _traceToStandardOutput = true;
        } else {
            // Cleared so that a failed open that sets no errno is not explained by an older error.
            errno = 0;
            _traceFile.open(*_options.trace, std::ios::binary | std::ios::trunc);
            if (!_traceFile) {
                error =
                    "cannot write the trace file '" + *_options.trace + "': " + SystemReason(errno) + "\n";
                return false;
            }
            settings.traceStream = &_traceFile;
        }
    }
    std::optional<Replay> recordingStart;
    if (_options.record) {
        recordingStart = RecordingStart();
        // Copied once the cap is settled and before the settings are moved into the engine; a
        // replay reads it back as its own cap.
        recordingStart->physicsStepCap = settings.maxPhysicsStepsPerFrame;
    }
    _engine = MakeGameEngine(std::move(settings));
    // First in the input phase: the window's input of the frame, before the script's and the bot's.
    if (recordingStart) {
        _recorder = &_engine->AddService<Recorder>(*_engine, std::move(*recordingStart));
        _engine->RunInPhase(platform::FramePhase::Input, *_recorder);
    }
    if (_replay) {
        _replayInput = &_engine->AddService<ReplayInput>(*_engine, *_replay);
        _engine->RunInPhase(platform::FramePhase::Input, *_replayInput);
    }
    if (input) {
        _engine->RunInPhase(platform::FramePhase::Input,
                            _engine->AddService<ScriptedInput>(*_engine, std::move(*input)));
    }
    if (_options.bot.kind != BotKind::None) {
        _engine->RunInPhase(platform::FramePhase::Input,
                            _engine->AddService<BotPlayer>(*_engine, _options.bot));
    }
    _level = &_engine->AddService<LevelOutcome>(*_engine);
    _engine->RunInPhase(platform::FramePhase::Input, *_level);
    _engine->RunInPhase(platform::FramePhase::EndOfFrame, *_level);
    if (!_options.watches.empty()) {
        _engine->RunInPhase(platform::FramePhase::EndOfFrame,
                            _engine->AddService<WatchTrace>(*_engine, _options.watches));
    }
    return true;
}

bool Runner::LoadStartScene(std::ostream& err) {
    return app::LoadStartScene(*_engine, _options.scene, err);
}

int Runner::RunHeadless(std::ostream& out, std::ostream& err) {
    if (!LoadStartScene(err)) {
        return 1;
    }
    const std::uint64_t limit = HeadlessFrames();
    std::uint64_t frames = 0;
    while (frames < limit && !(_options.untilOutcome && _level->Decided())) {
        // The replay's index stays in range because HeadlessFrames returns the number of its
        // deltas.
        _engine->Tick(_replay ? _replay->deltas[frames] : _options.frameDelta);
        ++frames;
    }
    Finish();
    // The summary would otherwise mix with trace records on standard output.
    if (!_traceToStandardOutput) {
        const platform::Scene* scene = _engine->Scenes().ActiveScene();
        out << "ran " << frames << " frames (" << _engine->GetTime().RealSinceStart() << " s); scene "
            << (scene != nullptr ? scene->BuildIndex() : -1) << " '"
            << (scene != nullptr ? scene->Name() : "") << "' is loaded; " << _engine->GetLog().ErrorCount()
            << " errors logged\n";
    }
    return 0;
}

// The order matters: the `end` record is part of the trace, so it must be written before
// ReplayInput compares the final hash.
void Runner::Finish() {
    platform::Trace& trace = _engine->GetTrace();
    if (trace.Wants("end")) {
        nlohmann::ordered_json fields = {{"frames", _engine->GetTime().FrameCount()}};
        fields.update(_level->EndFields());
        trace.Write("end", std::move(fields));
    }
    trace.Flush();
    if (_replayInput != nullptr) {
        _replayInput->Finish();
    }
}

// Call after Finish, since a replay does not count as matched until its input has been finished.
int Runner::Conclude(std::ostream& err) {
    if (_replayInput != nullptr) {
        return PrintVerdict(err);
    }
    if (_recorder == nullptr) {
        return 0;
    }
    std::string error;
    if (!_recorder->Finish().Write(*_options.record, error)) {
        err << "stillshot: " << error << "\n";
        return 1;
    }
    return 0;
}

int Runner::PrintVerdict(std::ostream& err) const {
    const std::string replayed = STILLSHOT_VERSION;
    if (_replayInput->Matched()) {
        err << "replay: matched the recorded run (" << _replay->deltas.size() << " frames, trace hash "
            << Replay::HashText(_replayInput->HashNow()) << ")\n";
        return 0;
    }
    // Reading DivergedBy relies on Finish having run: before that a replay can be unmatched with
    // no frame set. If it diverged by frame 120 and last matched at 60, the runs parted somewhere
    // in frames 61 to 120.
    err << "replay: diverged from the recorded run by frame " << *_replayInput->DivergedBy()
        << " (its trace still matched at frame " << _replayInput->LastMatched() << "); recorded with stillshot "
        << _replay->version << ", replayed with stillshot " << replayed;
    if (_replay->version != replayed) {
        err << ": the behaviour changed between these versions";
    }
    err << "\n";
    return 1;
}

// A replay's length wins over a frame count, and that over a duration.
std::uint64_t Runner::HeadlessFrames() const {
    if (_replay) {
        return _replay->deltas.size();
    }
    if (_options.frames) {
        return static_cast<std::uint64_t>(*_options.frames);
    }
    const double seconds = _options.seconds.value_or(DefaultSeconds);
    // 1 s at 1/60 s frames is 60 frames, not 61 from the rounding of 1 / (1/60).
    return static_cast<std::uint64_t>(std::ceil(seconds / _options.frameDelta - 1e-9));
}

}  // namespace app
