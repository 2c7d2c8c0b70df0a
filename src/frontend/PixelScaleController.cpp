#include "frontend/PixelScaleController.h"

#include <algorithm>
#include <cmath>

namespace frontend {

namespace {

constexpr double Floor = 1.0;
constexpr double Step = 0.25;
constexpr double WindowSeconds = 0.5;
// An interval counts at most this many display frames in a window's mean.
constexpr double LongestCountedFrames = 4.0;
// A window is slow when its mean interval is this much over the display's (about 54 frames a
// second at 60): vsync's jitter stays under it, a page that drops every tenth frame does not.
constexpr double SlowFactor = 1.1;
// A window lags when its mean is this much over the display's (about 56.6 frames a second at 60):
// a page dropping one frame in fifteen or more stutters visibly, and one that lags for seconds on
// end, which a lone hitch does not, cannot hold its scale either.
constexpr double LaggingFactor = 1.06;
constexpr int LaggingWindowsToStepDown = 4;
// A window keeps up when its mean is within this of the display's interval (or under it, where
// the frames are not held to the display).
constexpr double KeptUpFactor = 1.03;
constexpr int SlowWindowsToStepDown = 2;
constexpr double KeptUpSecondsToStepUp = 4.0;
constexpr double FirstLockoutSeconds = 10.0;
constexpr double LongestLockoutSeconds = 160.0;

std::vector<double> MakeLadder(double ceiling) {
    std::vector<double> ladder{std::max(Floor, ceiling)};
    while (ladder.back() > Floor) {
        const double next = ladder.back() - Step;
        if (next - Floor < Step / 2.0) {
            ladder.push_back(Floor);
        } else {
            ladder.push_back(next);
        }
    }
    return ladder;
}

}  // namespace

PixelScaleController::PixelScaleController(double ceiling, double displayInterval)
    : _ladder(MakeLadder(std::isfinite(ceiling) ? ceiling : Floor)),
      _lockedUntil(_ladder.size(), 0.0),
      _lockout(_ladder.size(), FirstLockoutSeconds),
      _displayInterval(displayInterval) {}

bool PixelScaleController::OnFrame(double interval) {
    _changed = false;
    if (!std::isfinite(interval) || interval <= 0.0) {
        return false;
    }
    const double counted = std::min(interval, LongestCountedFrames * _displayInterval);
    _now += counted;
    _windowTime += counted;
    ++_windowFrames;
    if (_windowTime >= WindowSeconds) {
        EndWindow();
    }
    return _changed;
}

void PixelScaleController::EndWindow() {
    const double seconds = _windowTime;
    const double mean = seconds / _windowFrames;
    _windowTime = 0.0;
    _windowFrames = 0;
    _slowWindows = mean > SlowFactor * _displayInterval ? _slowWindows + 1 : 0;
    _laggingWindows = mean > LaggingFactor * _displayInterval ? _laggingWindows + 1 : 0;
    if (_laggingWindows > 0) {
        _keptUpTime = 0.0;
        if (_slowWindows >= SlowWindowsToStepDown || _laggingWindows >= LaggingWindowsToStepDown) {
            StepDown();
        }
        return;
    }
    _keptUpTime = mean <= KeptUpFactor * _displayInterval ? _keptUpTime + seconds : 0.0;
    if (_keptUpTime >= KeptUpSecondsToStepUp) {
        StepUp();
    }
}

void PixelScaleController::StepDown() {
    _slowWindows = 0;
    _laggingWindows = 0;
    if (_rung + 1 >= _ladder.size()) {
        return;
    }
    _lockedUntil[_rung] = _now + _lockout[_rung];
    _lockout[_rung] = std::min(2.0 * _lockout[_rung], LongestLockoutSeconds);
    ++_rung;
    _changed = true;
}

void PixelScaleController::StepUp() {
    _keptUpTime = 0.0;
    if (_rung == 0 || _now < _lockedUntil[_rung - 1]) {
        return;
    }
    --_rung;
    _changed = true;
}

}  // namespace frontend
