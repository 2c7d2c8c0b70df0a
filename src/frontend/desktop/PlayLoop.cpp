/*
 * Drives the engine frame by frame in one of three modes: a fixed-delta run that ends in a
 * picture, a replay of recorded deltas, or live play on the measured clock. Each mode pumps the
 * window's events before every tick, so input reaches the engine ahead of the frame that uses it.
 * The two windowed modes then draw, swap, flush the trace and wait for the next frame's time.
 */
#include "frontend/desktop/PlayLoop.h"

#include <chrono>
#include <cmath>
#include <ostream>
#include <string>
#include <thread>

#include "frontend/FrameRenderer.h"
#include "frontend/Screenshot.h"
#include "frontend/desktop/Window.h"
#include "platform/engine/Engine.h"

namespace frontend {

namespace {

using Clock = std::chrono::steady_clock;

// Frames that reach real time T with a fixed delta: the same rounding as a headless run, and at
// least one, so that the scene has started.
long long FramesUntil(double seconds, double delta) {
    // The small subtraction keeps a quotient that lands a hair above a whole number from costing
    // an extra frame: 0.5 s at 1/60 gives 30 frames, not 31. Zero seconds gives 1.
    return std::max<long long>(1, static_cast<long long>(std::ceil(seconds / delta - 1e-9)));
}

}  // namespace

PlayLoop::PlayLoop(Window& window, platform::Engine& engine) : _window(window), _engine(engine) {}

void PlayLoop::FollowWindowSize() {
    _engine.SetScreenSize(_window.PixelSize());
}

// Empties the whole queue even after a quit request, so later events in the same batch are still
// handled.
bool PlayLoop::PumpEvents(FrameRenderer& renderer) {
    bool running = true;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        // The sizes are read anew for each event, so a press queued behind a resize is converted
        // with the window's current size.
        switch (_input.Handle(event, _engine, _window.PointSize(), _window.PixelSize())) {
            case WindowRequest::Quit:
                running = false;
                break;
            case WindowRequest::Resize:
                FollowWindowSize();
                break;
            case WindowRequest::ToggleOverlay:
                renderer.SetOverlay(!renderer.Overlay());
                break;
            case WindowRequest::None:
                break;
        }
    }
    return running;
}

int PlayLoop::Run(const PlaySettings& settings, std::ostream& err) {
    FollowWindowSize();
    FrameRenderer renderer(_engine);
    renderer.SetOverlay(settings.overlay);
    platform::Trace& trace = _engine.GetTrace();
    if (settings.screenshot) {
        const long long frames = FramesUntil(settings.screenshotAt, settings.fixedDelta);
        // A quit only cuts the ticks short; the picture is then taken of the state reached so far.
        for (long long frame = 0; frame < frames && PumpEvents(renderer); ++frame) {
            _engine.Tick(settings.fixedDelta);
        }
        // Only the final state is drawn. It is captured without a swap, which would leave the back
        // buffer's contents undefined.
        renderer.Draw();
        const platform::Vec2 size = _engine.ScreenSize();
        const Screenshot shot = Screenshot::Capture(static_cast<int>(size.x), static_cast<int>(size.y));
        trace.Flush();
        std::string error;
        if (!shot.WritePng(*settings.screenshot, error)) {
            err << "stillshot: " << error << "\n";
            return 1;
        }
        return 0;
    }
    // The picture takes precedence over a replay, and a replay ignores the limits on seconds and
    // frames.
    if (settings.recordedDeltas != nullptr) {
        PlayRecordedDeltas(*settings.recordedDeltas, renderer);
        return 0;
    }
    const std::chrono::duration<double> refresh(1.0 / _window.RefreshRate());
    // Starting one refresh in the past gives the first tick a normal delta, about 16.7 ms at 60
    // Hz, instead of nearly zero.
    Clock::time_point last = Clock::now() - std::chrono::duration_cast<Clock::duration>(refresh);
    const platform::Time& time = _engine.GetTime();
    while (PumpEvents(renderer)) {
        // Checked before the tick, so a limit already reached runs no further frame.
        if ((settings.seconds && time.RealSinceStart() >= *settings.seconds) ||
            (settings.frames && static_cast<long long>(time.FrameCount()) >= *settings.frames)) {
            break;
        }
        const Clock::time_point now = Clock::now();
        // Measured from frame start to frame start, so it includes the previous frame's drawing,
        // swap and sleep.
        const double delta = std::chrono::duration<double>(now - last).count();
        _engine.Tick(delta);
        last = now;
        renderer.Draw();
        _window.SwapBuffers();
        // Records show up while the game runs, not only at its end.
        trace.Flush();
        // The deadline counts from the frame's start: at 60 Hz, 5 ms of work leaves about 11.7 ms
        // of sleep, and a frame that overran does not wait.
        if (!_window.Vsync()) {
            std::this_thread::sleep_until(now + std::chrono::duration_cast<Clock::duration>(refresh));
        }
    }
    return 0;
}

// Each frame waits until the recording's time of its end, so the replay keeps the recorded pace
// even where the display's refresh differs.
void PlayLoop::PlayRecordedDeltas(const std::vector<double>& deltas, FrameRenderer& renderer) {
    const Clock::time_point start = Clock::now();
    double recorded = 0.0;
    for (const double delta : deltas) {
        if (!PumpEvents(renderer)) {
            return;
        }
        _engine.Tick(delta);
        // Deadlines are sums from the common start, so a late frame does not delay those after it:
        // deltas of 0.02 and 0.03 end 20 ms and 50 ms after the start.
        recorded += delta;
        renderer.Draw();
        _window.SwapBuffers();
        _engine.GetTrace().Flush();
        std::this_thread::sleep_until(
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(recorded)));
    }
}

}  // namespace frontend
