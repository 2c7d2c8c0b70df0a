#pragma once

#include <functional>

#include "frontend/FrameRenderer.h"

namespace platform {
class Engine;
}

namespace frontend {

class WebCanvas;

// The browser's frame loop over an engine with its scene loaded: the browser calls it once per
// display frame (requestAnimationFrame), never a blocking loop. Each frame: the drawing buffer
// follows the canvas's layout (a resize or a turn of the phone sets the engine's screen size), the
// engine ticks with the measured frame time (clamped by the engine), the frame is drawn, and
// `afterFrame` runs (saving progress, the page's log).
class WebLoop {
public:
    WebLoop(WebCanvas& canvas, platform::Engine& engine, std::function<void()> afterFrame);

    // Hands the loop to the browser; returns at once. The loop and what it refers to must live
    // for the rest of the page.
    void Start();

    long long Frames() const { return _frames; }

private:
    static void OnAnimationFrame(void* self);
    void Frame();

    WebCanvas& _canvas;
    platform::Engine& _engine;
    std::function<void()> _afterFrame;
    FrameRenderer _renderer;
    double _lastMilliseconds = 0.0;
    long long _frames = 0;
};

}  // namespace frontend
