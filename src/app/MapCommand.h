#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The options of `stillshot map`.
struct MapOptions {
    std::optional<std::filesystem::path> assets;
    std::string scene = "1";  // a build index or a scene file
    std::filesystem::path out;
    int size = 1920;  // the picture's height in pixels
};

// Reads the options of `map`; a wrong, missing or out-of-range one throws UsageError.
MapOptions ParseMapOptions(const std::vector<std::string>& args);

// `stillshot map --scene N|FILE --out FILE.png [--size PX] [--assets DIR]`: loads the scene as a run
// does, lets its first frame start it (the waypoints compute their paths), and draws its top-down map
// into a PNG, without a window. Returns the exit status: 0, or 1 when the scene is refused or the
// picture cannot be written; throws UsageError for a level past the build list, a missing scene
// file or an output folder that does not exist.
int MapCommand(const std::vector<std::string>& args);

extern const char* const MapHelp;

}  // namespace app
