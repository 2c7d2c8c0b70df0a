#pragma once

#include <cstddef>
#include <vector>

namespace frontend {

// Chooses the drawing buffer's pixels per CSS pixel from the pace of the frames, as a page on a
// slow GPU must: where the frames cannot keep up with the display, fewer pixels are shaded, and
// where they keep up for a while, more again. Plain arithmetic on the frame intervals it is fed
// (seconds between display frames), with no clock or browser of its own.
//
// The scales form a ladder from the ceiling (the device's pixel ratio, capped) down by 0.25 to
// the floor of 1 pixel a point; a rung closer than half a step to the floor is dropped. The pace
// is the mean interval over windows of about half a second (the mean, not the median: a page at
// 45 frames a second under vsync has more intervals of one display frame than of two). Each
// interval counts at most a few display frames, so one hitch (a scene load, a hidden tab) weighs
// no more than a few slow frames.
//
// Down: two slow windows in a row, or four that lag a little (a page stuck a few frames a second
// short of the display), one rung. Up: several seconds of windows that keep up, one
// rung, and never to a rung left for lack of speed within its lockout, which doubles each time
// that rung is left again: a page that cannot hold a rung stops trying it ever more rarely,
// instead of flipping between two.
class PixelScaleController {
public:
    // `ceiling`: the highest scale (at least the floor of 1; below it the ladder is that one
    // rung). `displayInterval`: the seconds between display frames that the page aims to keep.
    PixelScaleController(double ceiling, double displayInterval);

    // One frame's interval in seconds; true when the scale changed with it.
    bool OnFrame(double interval);

    double Scale() const { return _ladder[_rung]; }
    const std::vector<double>& Ladder() const { return _ladder; }

private:
    void EndWindow();
    void StepDown();
    void StepUp();

    std::vector<double> _ladder;         // scales, highest first
    std::vector<double> _lockedUntil;    // per rung: the time (s) before which it is not tried
    std::vector<double> _lockout;        // per rung: the next lockout (s) when it is left
    double _displayInterval;             // s
    std::size_t _rung = 0;
    double _now = 0.0;                   // s, the sum of the intervals fed
    double _windowTime = 0.0;            // s, of the current window
    int _windowFrames = 0;
    int _slowWindows = 0;                // consecutive
    int _laggingWindows = 0;             // consecutive, slow ones included
    double _keptUpTime = 0.0;            // s of consecutive windows that kept up
    bool _changed = false;
};

}  // namespace frontend
