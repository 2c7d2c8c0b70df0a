#include "platform/core/Time.h"

#include <algorithm>

#include "platform/io/Trace.h"

namespace platform {

Time::Time(Trace& trace) : _trace(trace) {}

void Time::SetTimeScale(float scale) {
    scale = std::max(scale, 0.0f);
    if (scale == _timeScale) {
        return;
    }
    _timeScale = scale;
    TraceChange();
}

void Time::SetFixedDeltaTime(float seconds) {
    seconds = std::max(seconds, MinFixedDeltaTime);
    if (seconds == _fixedDeltaTime) {
        return;
    }
    _fixedDeltaTime = seconds;
    TraceChange();
}

void Time::BeginFrame(double realDelta, bool paused) {
    realDelta = std::clamp(realDelta, 0.0, MaxFrameDelta);
    _paused = paused;
    ++_frameCount;
    _frameRealDeltaExact = realDelta;
    _frameRealDelta = static_cast<float>(realDelta);
    _realSinceStart += realDelta;
    // The shared time scale stays as the combat set it; a pause only stops the clocks gathering.
    const double scaledDelta = _paused ? 0.0 : realDelta * _timeScale;
    _frameDelta = static_cast<float>(scaledDelta);
    _sinceStart += scaledDelta;
    if (!_paused) {
        _unpausedRealSinceStart += realDelta;
    }
    _deltaTime = _frameDelta;
    _realDeltaTime = _frameRealDelta;
}

void Time::EnterPhysicsStep() {
    _inPhysicsStep = true;
    _deltaTime = _fixedDeltaTime;
    // Steps only run while the scale is above 0, so the division is safe.
    _realDeltaTime = _fixedDeltaTime / _timeScale;
}

void Time::LeavePhysicsStep() {
    _inPhysicsStep = false;
    _deltaTime = _frameDelta;
    _realDeltaTime = _frameRealDelta;
}

void Time::TraceChange() const {
    if (_trace.Wants("timescale")) {
        _trace.Write("timescale",
                     {{"scale", Trace::Decimal(_timeScale)}, {"fixed", Trace::Decimal(_fixedDeltaTime)}});
    }
}

}  // namespace platform
