/*
 * Loads the build list, then the start scene by index or by file, and prints the collected errors
 * if either step fails.
 */
#include "app/StartScene.h"

#include <charconv>
#include <ostream>

#include "platform/engine/Engine.h"

namespace app {

bool LoadStartScene(platform::Engine& engine, const std::string& scene, std::ostream& err) {
    platform::SceneManager& scenes = engine.Scenes();
    platform::LoadErrors errors;
    if (!scenes.LoadBuildList(errors)) {
        err << errors.Format();
        return false;
    }
    int index = 0;
    const auto [end, parseError] = std::from_chars(scene.data(), scene.data() + scene.size(), index);
    // The whole text must be a number: "2" is an index, while "2.json" stops parsing early and is
    // taken as a file.
    const bool isIndex = parseError == std::errc() && end == scene.data() + scene.size();
    const bool loaded = isIndex ? scenes.LoadNow(index, errors) : scenes.LoadFileNow(scene, errors);
    if (!loaded) {
        err << errors.Format();
    }
    return loaded;
}

}  // namespace app
