#pragma once

#include <cstdint>

namespace platform {

class Trace;

// The clocks of the frame. Outside physics steps, DeltaTime is the frame's scaled delta and
// RealDeltaTime its real delta. Inside physics-step calls and the routines resumed after a step,
// DeltaTime is the fixed step length and RealDeltaTime the real time one step stands for
// (fixed step ÷ time scale), so per-step work keeps a real-time pace whatever the frame rate.
// A paused frame (the engine's pause) gathers no scaled time: its DeltaTime is 0 and SinceStart
// stays; its RealDeltaTime is the frame's real delta, for what keeps moving while paused (the UI).
class Time {
public:
    static constexpr double MaxFrameDelta = 1.0 / 3.0;      // seconds; longer frames are clamped
    static constexpr float MinFixedDeltaTime = 1e-5f;       // seconds; a shorter step could never catch up

    explicit Time(Trace& trace);

    float DeltaTime() const { return _deltaTime; }
    float RealDeltaTime() const { return _realDeltaTime; }
    // The frame's real delta as the frame was given it after the clamp, at full precision: ticking
    // it again reproduces the frame's clocks exactly.
    double FrameRealDelta() const { return _frameRealDeltaExact; }
    float TimeScale() const { return _timeScale; }
    float FixedDeltaTime() const { return _fixedDeltaTime; }
    double SinceStart() const { return _sinceStart; }          // scaled seconds
    double RealSinceStart() const { return _realSinceStart; }  // real seconds
    // Real seconds of the frames that ran unpaused: what waits in real time count.
    double UnpausedRealSinceStart() const { return _unpausedRealSinceStart; }
    // Whether this frame runs paused; set as the frame begins.
    bool Paused() const { return _paused; }
    std::uint64_t FrameCount() const { return _frameCount; }  // 0 before the first frame
    bool InPhysicsStep() const { return _inPhysicsStep; }

    // Global state of the run; each change is traced. Negative scales read as 0.
    void SetTimeScale(float scale);
    void SetFixedDeltaTime(float seconds);

private:
    friend class Engine;

    void BeginFrame(double realDelta, bool paused);
    void EnterPhysicsStep();
    void LeavePhysicsStep();
    void TraceChange() const;

    Trace& _trace;
    float _deltaTime = 0.0f;
    float _realDeltaTime = 0.0f;
    float _frameDelta = 0.0f;
    float _frameRealDelta = 0.0f;
    double _frameRealDeltaExact = 0.0;
    float _timeScale = 1.0f;
    float _fixedDeltaTime = 0.02f;
    double _sinceStart = 0.0;
    double _realSinceStart = 0.0;
    double _unpausedRealSinceStart = 0.0;
    std::uint64_t _frameCount = 0;
    bool _inPhysicsStep = false;
    bool _paused = false;
};

}  // namespace platform
