/*
 * Plays a scene for a number of fixed-length frames, feeding scripted input to the engine ahead of
 * each tick. Prepare has to succeed before Execute or GetEngine is used, since it creates the
 * engine as its last step. Execute then loads the start scene, alternates due input and ticks, and
 * ends with a trace record and a summary line. Scripted actions reach the game as key presses or
 * as pairs of pointer events, so they take the way of real input.
 */
#include "app/HeadlessRun.h"

#include <cmath>
#include <iostream>

#include "app/GameEngine.h"
#include "app/PointerTargets.h"
#include "app/StartScene.h"
#include "platform/data/FieldTraits.h"

namespace app {

namespace {

constexpr double DefaultSeconds = 5.0;

// Both events are queued together, the press before the release, so the tap is complete before the
// next tick begins.
void PushTap(platform::Engine& engine, platform::Vec2 point) {
    engine.Pointer().Push({platform::PointerAction::Down, point, 0});
    engine.Pointer().Push({platform::PointerAction::Up, point, 0});
}

// A script's taps are written for one screen; run on another they may land beyond its edge and touch
// nothing. Still applied: a pointer off the screen is what the script asks for.
void WarnOfTapOffScreen(platform::Engine& engine, platform::Vec2 point) {
    const platform::Vec2 screen = engine.ScreenSize();
    // The edges count as inside: on a screen 1080 wide, x = 1080 passes and x = 1080.5 is
    // reported.
    if (point.x < 0.0f || point.y < 0.0f || point.x > screen.x || point.y > screen.y) {
        engine.GetLog().Error("input: the tap at " +
                              platform::FieldTraits<platform::Vec2>::Write(point).dump() +
                              " lies outside the " + std::to_string(static_cast<int>(screen.x)) + "x" +
                              std::to_string(static_cast<int>(screen.y)) + " screen");
    }
}

}  // namespace

// A key press is finished inside the switch. The other kinds either find a screen point and share
// the tap below, or leave `point` empty with the reason in `error`, which is logged while the run
// goes on.
void ApplyInputAction(platform::Engine& engine, const InputAction& action) {
    std::string error;
    std::optional<platform::Vec2> point;
    switch (action.kind) {
        case InputAction::Kind::Key:
            engine.GetKeyboard().Press(action.key);
            return;
        case InputAction::Kind::TapPoint:
            point = action.point;
            WarnOfTapOffScreen(engine, action.point);
            break;
        case InputAction::Kind::TapObject:
            point = ScreenPointOfObject(engine, action.object, action.camera, error);
            break;
        case InputAction::Kind::Click:
            point = ScreenPointOfElement(engine, action.object, error);
            break;
    }
    if (point) {
        PushTap(engine, *point);
    } else {
        engine.GetLog().Error("input: " + error);
    }
}

bool HeadlessRun::Prepare(const RunOptions& options, std::string& error) {
    _options = options;
    // The script is read before the trace file is opened, so a faulty script ends the run without
    // having emptied an existing trace.
    if (_options.input) {
        platform::LoadErrors errors;
        _input = InputScript::Load(*_options.input, errors);
        if (!_input) {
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
    if (_options.trace) {
        if (*_options.trace == "-") {
            settings.traceStream = &std::cout;
            // Execute leaves out its summary when this is set, as the line would otherwise land in
            // the middle of the trace's own output.
            _traceToStandardOutput = true;
        } else {
            _traceFile.open(*_options.trace, std::ios::binary | std::ios::trunc);
            if (!_traceFile) {
                error = "cannot write the trace file '" + *_options.trace + "'\n";
                return false;
            }
            // The settings take the address of this member, so the HeadlessRun must not be moved
            // afterwards. The stream is declared before the engine and is therefore destroyed
            // after it.
            settings.traceStream = &_traceFile;
        }
    }
    _engine = MakeGameEngine(std::move(settings));
    return true;
}

int HeadlessRun::Execute(std::ostream& out, std::ostream& err) {
    if (!LoadStartScene(*_engine, _options.scene, err)) {
        return 1;
    }
    const std::uint64_t frames = FrameTarget();
    for (std::uint64_t frame = 1; frame <= frames; ++frame) {
        // Input comes before the tick, so that an action is already waiting when the frame it is
        // due in is run.
        ApplyDueInput();
        _engine->Tick(_options.frameDelta);
    }
    platform::Trace& trace = _engine->GetTrace();
    if (trace.Wants("end")) {
        trace.Write("end", {{"frames", frames}});
    }
    trace.Flush();
    if (!_traceToStandardOutput) {
        const platform::Scene* scene = _engine->Scenes().ActiveScene();
        out << "ran " << frames << " frames (" << _engine->GetTime().RealSinceStart() << " s); scene "
            << (scene != nullptr ? scene->BuildIndex() : -1) << " '" << (scene != nullptr ? scene->Name() : "")
            << "' is loaded; " << _engine->GetLog().ErrorCount() << " errors logged\n";
    }
    return 0;
}

void HeadlessRun::ApplyDueInput() {
    if (!_input) {
        return;
    }
    const platform::Time& time = _engine->GetTime();
    // The clock still shows the last finished frame, so the number and time of the coming tick are
    // worked out ahead. Before the first tick the count is 0, which makes an action with "frame":
    // 1 due at once.
    const std::uint64_t nextFrame = time.FrameCount() + 1;
    const double nextReal = time.RealSinceStart() + _options.frameDelta;
    const std::vector<InputAction> due = _input->TakeDue(nextFrame, nextReal);
    if (due.empty()) {
        return;
    }
    // What an action logs belongs to the frame it is applied for.
    _engine->GetTrace().SetClock(nextFrame, nextReal, time.SinceStart() + _options.frameDelta * time.TimeScale());
    for (const InputAction& action : due) {
        ApplyInputAction(*_engine, action);
    }
}

// A frame count wins over seconds. A part of a frame is rounded up: 0.51 s at 1/60 s a frame is
// 30.6, so 31 frames are run.
std::uint64_t HeadlessRun::FrameTarget() const {
    if (_options.frames) {
        return static_cast<std::uint64_t>(*_options.frames);
    }
    const double seconds = _options.seconds.value_or(DefaultSeconds);
    // 1 s at 1/60 s frames is 60 frames, not 61 from the rounding of 1 / (1/60).
    return static_cast<std::uint64_t>(std::ceil(seconds / _options.frameDelta - 1e-9));
}

}  // namespace app
