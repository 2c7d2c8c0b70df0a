#include "platform/engine/Engine.h"

#include <algorithm>

namespace platform {

namespace {

// Sums of scaled deltas drift; a step that is due up to rounding still runs this frame.
constexpr double StepTolerance = 1e-9;

// Opens the trace before anything can write to it: reading the preferences may already log.
Trace& PrepareTrace(Trace& trace, const EngineSettings& settings) {
    trace.SetKinds(settings.traceKinds);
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

void Engine::Tick(double realDelta) {
    _time.BeginFrame(realDelta);
    _trace.SetClock(_time.FrameCount(), _time.RealSinceStart(), _time.SinceStart());
    _lifecycle.FlushStarts();

    RunPhysicsSteps();

    _lifecycle.FlushStarts();
    for (const auto& service : _services) {
        service->PointerPhase();
    }
    _lifecycle.FramePass();

    _routines.ResumeFrameWaits();

    for (const auto& service : _services) {
        service->AnimationPhase();
    }

    _lifecycle.LateFramePass();
    for (const auto& service : _services) {
        service->FrameEnded();
    }
    _keyboard.EndFrame();
    _scenes.ApplyPendingLoad();
}

void Engine::RunPhysicsSteps() {
    _physicsAccumulator += _time.DeltaTime();
    // The fixed step and the scale may change inside a step (combat slows time); each pass reads them anew.
    while (_time.TimeScale() > 0.0f && _physicsAccumulator + StepTolerance >= _time.FixedDeltaTime()) {
        _physicsAccumulator -= _time.FixedDeltaTime();
        ++_physicsSteps;
        _time.EnterPhysicsStep();
        _lifecycle.FlushStarts();
        _lifecycle.PhysicsStepPass();
        for (const auto& service : _services) {
            service->PhysicsStep(_time.FixedDeltaTime());
        }
        _routines.ResumeAfterPhysicsStep(_physicsSteps);
        _time.LeavePhysicsStep();
    }
    _physicsAccumulator = std::max(_physicsAccumulator, 0.0);
}

}  // namespace platform
