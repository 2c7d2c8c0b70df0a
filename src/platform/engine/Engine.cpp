#include "platform/engine/Engine.h"

#include <algorithm>

namespace platform {

namespace {

// Sums of scaled deltas drift; a step that is due up to rounding still runs this frame.
constexpr double StepTolerance = 1e-9;

// Opens the trace before anything can write to it: reading the preferences may already log.
Trace& PrepareTrace(Trace& trace, const EngineSettings& settings) {
    trace.SetKinds(settings.traceKinds);
    if (settings.hashTrace) {
        trace.EnableHash(settings.unhashedKinds);
    }
    if (settings.traceStream != nullptr) {
        trace.OpenStream(*settings.traceStream);
    }
    return trace;
}

}  // namespace

Engine::Engine(EngineSettings settings)
    : _settings(std::move(settings)),
      _log(PrepareTrace(_trace, _settings)),
      _time(_trace),
      _prefs(_settings.prefsFile.empty() ? PreferenceStore::DefaultPath() : _settings.prefsFile, _log, _trace),
      _assets(_settings.assetsRoot),
      _routines(_time),
      _lifecycle(_routines),
      _forObjects{_time, _keyboard, _log, _trace, _routines, _lifecycle, _placements, _types},
      _scenes(*this),
      _screenSize(_settings.screenSize) {
    _log.SetEcho(_settings.logToStandardError);
}

Engine::~Engine() {
    _scenes.UnloadAll();
    _trace.Flush();
}

void Engine::RunInPhase(FramePhase phase, EngineService& service) {
    _phaseServices[static_cast<std::size_t>(phase)].push_back(&service);
}

// The frame, phase by phase:
//   Input        the frame's clock is set (and stamps every record from here on); the input
//                services feed keys and pointer presses due in this frame.
//   PhysicsStep  starts are flushed; then while the scaled-time accumulator holds a whole fixed
//                step (up to the settings' cap a frame): every-physics-step calls, the physics
//                services' step, the routines that wait for a physics step.
//   Frame        starts are flushed; the frame services (UI pointer dispatch), the every-frame
//                calls, then the routines that wait a frame or a span of scaled or real time.
//   Animation    the animation services: controllers, then particle effects.
//   LateFrame    the late every-frame calls, then the late services.
//   EndOfFrame   the end-of-frame services (render bookkeeping), the keyboard's frame ends, and a
//                requested scene load takes effect.
// A paused frame keeps Input, the starts and services of Frame (so a panel shown by a click starts
// and takes presses), the Animation services (which advance only the UI's controllers, and
// particles by a delta of 0) and EndOfFrame; it runs no step and no pass of calls or routines.
void Engine::Tick(double realDelta) {
    _time.BeginFrame(realDelta, _paused);
    _trace.SetClock(_time.FrameCount(), _time.RealSinceStart(), _time.SinceStart());
    RunServices(FramePhase::Input);

    if (_time.Paused()) {
        RunPausedFrame();
    } else {
        RunWorldFrame();
    }

    RunServices(FramePhase::EndOfFrame);
    _keyboard.EndFrame();
    const Scene* before = _scenes.ActiveScene();
    _scenes.ApplyPendingLoad();
    if (_scenes.ActiveScene() != before) {
        SetPaused(false);
    }
}

void Engine::SetPaused(bool paused) {
    if (paused == _paused) {
        return;
    }
    _paused = paused;
    if (_trace.Wants("pause")) {
        _trace.Write("pause", {{"value", paused}});
    }
}

void Engine::RunWorldFrame() {
    _lifecycle.FlushStarts();
    RunPhysicsSteps();

    _lifecycle.FlushStarts();
    RunServices(FramePhase::Frame);
    _lifecycle.FramePass();
    _routines.ResumeFrameWaits();

    RunServices(FramePhase::Animation);

    _lifecycle.LateFramePass();
    RunServices(FramePhase::LateFrame);
}

void Engine::RunPausedFrame() {
    _lifecycle.FlushStarts();
    RunServices(FramePhase::Frame);
    RunServices(FramePhase::Animation);
}

void Engine::RunServices(FramePhase phase) {
    for (EngineService* service : ServicesIn(phase)) {
        switch (phase) {
            case FramePhase::Input:
                service->OnInput();
                break;
            case FramePhase::PhysicsStep:
                service->OnPhysicsStep(_time.FixedDeltaTime());
                break;
            case FramePhase::Frame:
                service->OnFrame();
                break;
            case FramePhase::Animation:
                service->OnAnimation();
                break;
            case FramePhase::LateFrame:
                service->OnLateFrame();
                break;
            case FramePhase::EndOfFrame:
                service->OnEndOfFrame();
                break;
        }
    }
}

void Engine::RunPhysicsSteps() {
    _physicsAccumulator += _time.DeltaTime();
    int stepsRun = 0;
    // The fixed step and the scale may change inside a step (combat slows time); each pass reads them anew.
    while (_time.TimeScale() > 0.0f && _physicsAccumulator + StepTolerance >= _time.FixedDeltaTime()) {
        if (_settings.maxPhysicsStepsPerFrame && stepsRun >= *_settings.maxPhysicsStepsPerFrame) {
            DropPhysicsBacklog(stepsRun);
            break;
        }
        _physicsAccumulator -= _time.FixedDeltaTime();
        ++stepsRun;
        ++_physicsSteps;
        _time.EnterPhysicsStep();
        if (_lifecycle.HasPhysicsStepWork()) {
            CompletePhysicsSteps();
        }
        _lifecycle.FlushStarts();
        _lifecycle.PhysicsStepPass();
        RunServices(FramePhase::PhysicsStep);
        if (_routines.WaitsForPhysicsStep()) {
            CompletePhysicsSteps();
        }
        _routines.ResumeAfterPhysicsStep(_physicsSteps);
        _time.LeavePhysicsStep();
    }
    CompletePhysicsSteps();
    _physicsAccumulator = std::max(_physicsAccumulator, 0.0);
}

void Engine::CompletePhysicsSteps() {
    for (EngineService* service : ServicesIn(FramePhase::PhysicsStep)) {
        service->CompleteSteps();
    }
}

void Engine::DropPhysicsBacklog(int stepsRun) {
    if (_trace.Wants("physics")) {
        _trace.Write("physics", {{"steps", stepsRun}, {"dropped", _physicsAccumulator}});
    }
    _physicsAccumulator = 0.0;
}

}  // namespace platform
