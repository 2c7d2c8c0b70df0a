#include "app/Runner.h"

#include <cerrno>
#include <cmath>
#include <iostream>
#include <optional>

#include "app/BotPlayer.h"
#include "app/GameEngine.h"
#include "app/InputScript.h"
#include "app/ScriptedInput.h"
#include "app/StartScene.h"
#include "app/WatchTrace.h"

namespace app {

namespace {

constexpr double DefaultSeconds = 5.0;

}  // namespace

bool Runner::Prepare(const RunOptions& options, FramePacing pacing, std::string& error) {
    _options = options;
    std::optional<InputScript> input;
    if (_options.input) {
        platform::LoadErrors errors;
        input = InputScript::Load(*_options.input, errors);
        if (!input) {
            error = errors.Format();
            return false;
        }
    }
    platform::EngineSettings settings;
    settings.assetsRoot = FindAssets(_options.assets);
    settings.screenSize = _options.screen;
    settings.traceKinds = _options.traceKinds;
    if (_options.prefs) {
        settings.prefsFile = *_options.prefs;
    }
    if (pacing == FramePacing::WallClock) {
        settings.maxPhysicsStepsPerFrame = WallClockPhysicsStepCap;
    }
    if (_options.trace) {
        if (*_options.trace == "-") {
            settings.traceStream = &std::cout;
            _traceToStandardOutput = true;
        } else {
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
    _engine = MakeGameEngine(std::move(settings));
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
        _engine->Tick(_options.frameDelta);
        ++frames;
    }
    Finish();
    if (!_traceToStandardOutput) {
        const platform::Scene* scene = _engine->Scenes().ActiveScene();
        out << "ran " << frames << " frames (" << _engine->GetTime().RealSinceStart() << " s); scene "
            << (scene != nullptr ? scene->BuildIndex() : -1) << " '"
            << (scene != nullptr ? scene->Name() : "") << "' is loaded; " << _engine->GetLog().ErrorCount()
            << " errors logged\n";
    }
    return 0;
}

void Runner::Finish() {
    platform::Trace& trace = _engine->GetTrace();
    if (trace.Wants("end")) {
        nlohmann::ordered_json fields = {{"frames", _engine->GetTime().FrameCount()}};
        fields.update(_level->EndFields());
        trace.Write("end", std::move(fields));
    }
    trace.Flush();
}

std::uint64_t Runner::HeadlessFrames() const {
    if (_options.frames) {
        return static_cast<std::uint64_t>(*_options.frames);
    }
    const double seconds = _options.seconds.value_or(DefaultSeconds);
    // 1 s at 1/60 s frames is 60 frames, not 61 from the rounding of 1 / (1/60).
    return static_cast<std::uint64_t>(std::ceil(seconds / _options.frameDelta - 1e-9));
}

}  // namespace app
