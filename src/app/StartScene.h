#pragma once

#include <iosfwd>
#include <string>

namespace platform {
class Engine;
}

namespace app {

// Reads the build list and loads the scene a run starts in: a build index ("2") or a scene file.
// On failure prints every error, with its file and place, to `err` and returns false.
bool LoadStartScene(platform::Engine& engine, const std::string& scene, std::ostream& err);

}  // namespace app
