#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "platform/math/Math.h"

namespace app {

// The options of `play`: those of `run` (less --screen: the window gives the screen size) and the
// window's own.
struct PlayOptions {
    RunOptions run;
    platform::Vec2 window{540.0f, 960.0f};  // points; a portrait phone
    bool fullscreen = false;
    bool overlay = false;  // the route overlay on from the first frame
    std::optional<std::filesystem::path> screenshot;
    double screenshotAt = 0.0;  // real seconds
};

// Reads the options of `play` from args (after the subcommand); wrong ones throw UsageError.
PlayOptions ParsePlayOptions(const std::vector<std::string>& args);

// `stillshot play`: the scene in a window, driven by mouse, touch and keys, or, with --screenshot,
// a picture of it at a real time. Where no display is available and no picture is asked for, it
// says so and runs headless like `run`. Returns the exit status.
int RunPlay(const std::vector<std::string>& args);

}  // namespace app
