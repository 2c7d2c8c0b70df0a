#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <vector>

#include "frontend/desktop/InputTranslator.h"

namespace platform {
class Engine;
}

namespace frontend {

class FrameRenderer;
class Window;

struct PlaySettings {
    // Take a picture at this real time and end: frames then tick with `fixedDelta` instead of the
    // measured frame time, so that the picture is the same on every run.
    std::optional<std::filesystem::path> screenshot;
    double screenshotAt = 0.0;  // seconds of real time
    double fixedDelta = 1.0 / 60.0;
    // Without a picture: end after this much real time or this many frames (else on quit).
    std::optional<double> seconds;
    std::optional<long long> frames;
    // Start with the route overlay on (P toggles it either way).
    bool overlay = false;
    // A replay's deltas: each frame ticks the next at its recorded pace, and the loop ends after the
    // last (or on quit). The caller keeps them alive.
    const std::vector<double>* recordedDeltas = nullptr;
};

// The window's frame loop over an engine with its scene loaded. Each frame: SDL's events become
// input (a resize sets the engine's screen size to the new drawable size), the engine ticks with
// the measured frame time (clamped by the engine; scripted input is fed inside the tick), the frame
// is drawn and shown. Frames are paced by vsync, or by sleeping to the display's refresh rate where
// vsync is refused.
class PlayLoop {
public:
    PlayLoop(Window& window, platform::Engine& engine);

    // Runs until quit, the settings' end, or the picture; the exit status (1 when the picture cannot
    // be written, with the reason on `err`).
    int Run(const PlaySettings& settings, std::ostream& err);

private:
    // Handles the pending events (P toggles the renderer's overlay); false once the player quits.
    bool PumpEvents(FrameRenderer& renderer);
    void FollowWindowSize();
    void PlayRecordedDeltas(const std::vector<double>& deltas, FrameRenderer& renderer);

    Window& _window;
    platform::Engine& _engine;
    InputTranslator _input;
};

}  // namespace frontend
