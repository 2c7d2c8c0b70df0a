#pragma once

#include <functional>

#include "frontend/FrameRenderer.h"
#include "frontend/PixelScaleController.h"
#include "platform/math/Math.h"

namespace platform {
class Engine;
}

namespace frontend {

class WebCanvas;

// The browser's frame loop over an engine with its scene loaded: the browser calls it once per
// display frame (requestAnimationFrame), never a blocking loop. Each frame: the frame interval
// goes to the pixel-scale controller, which may change the drawing buffer's scale; the drawing
// buffer follows the canvas's layout at that scale (a change of scale, a resize or a turn of the
// phone sets the engine's screen size, and the presses queued since the last frame move with the
// buffer's pixels); the engine ticks with the measured frame time (clamped by the engine), the
// frame is drawn, and `afterFrame` runs (saving progress, the page's log).
class WebLoop {
public:
    WebLoop(WebCanvas& canvas, platform::Engine& engine, std::function<void()> afterFrame);

    // Hands the loop to the browser; returns at once. The loop and what it refers to must live
    // for the rest of the page.
    void Start();

    long long Frames() const { return _frames; }
    // What the last drawn frame cost the GL.
    const FrameStatistics& LastFrameStatistics() const { return _renderer.Statistics(); }
    // The drawing buffer's pixels per CSS pixel now.
    double PixelScale() const;
    // Draws from the next frame on at `scale` pixels per CSS pixel whatever the frame rate, for a
    // measurement that compares two builds at one scale.
    void HoldPixelScale(double scale);

private:
    static void OnAnimationFrame(void* self);
    void Frame();
    void FollowCanvas();
    // Presses queued at drawing-buffer pixels of `from` moved to the same places in `to`.
    void MovePendingPresses(platform::Vec2 from, platform::Vec2 to);

    WebCanvas& _canvas;
    platform::Engine& _engine;
    std::function<void()> _afterFrame;
    FrameRenderer _renderer;
    PixelScaleController _scaler;
    bool _held = false;  // the scale no longer follows the frame rate
    double _lastMilliseconds = 0.0;
    long long _frames = 0;
};

}  // namespace frontend
