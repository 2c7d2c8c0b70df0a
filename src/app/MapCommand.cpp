/*
 * Draws one level's map from the command line. MapCommand checks what it can before the engine
 * exists, then builds the engine, loads the build list and the scene, lets the first frame run,
 * and passes the resulting LevelMap to the painter and the PNG writer. Wrong arguments leave as a
 * thrown UsageError, while failures in loading, in the font or in writing print to standard error
 * and return 1.
 */
#include "app/MapCommand.h"

#include <charconv>
#include <iostream>

#include "app/GameEngine.h"
#include "app/LevelMap.h"
#include "app/MapPainter.h"
#include "app/OptionParser.h"
#include "app/Options.h"
#include "app/StartScene.h"
#include "frontend/FontFace.h"
#include "platform/core/Scene.h"
#include "platform/engine/Engine.h"

namespace app {

namespace {

// Below this height the legend's text would be under 10 pixels high, too small to read; above the
// largest, a picture is past any screen and slow to draw.
constexpr int SmallestSize = 960;
constexpr int LargestSize = 8192;
constexpr double FirstFrameSeconds = 1.0 / 60.0;
// Scenes that load another one at once are followed this far, so that two loading each other end.
constexpr int MostLoadsFollowed = 4;

// Takes the option's name only for the message. from_chars stops at the first character that is no
// digit, so the end is compared too: "1920px" parses as 1920 but leaves "px" over and is refused.
// A number too big for int comes back as an error.
int ParseSizeOption(const std::string& text, const std::string& option) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < SmallestSize ||
        value > LargestSize) {
        throw UsageError{option + " expects a whole number of pixels from " + std::to_string(SmallestSize) +
                         " to " + std::to_string(LargestSize) + ", got '" + text + "'"};
    }
    return value;
}

// Tells an index from a file name: the whole text must be a number. "3" is index 3, while
// "3.scene" and "./3" give nothing and are treated as files.
std::optional<int> BuildIndex(const std::string& scene) {
    int index = 0;
    const auto [end, error] = std::from_chars(scene.data(), scene.data() + scene.size(), index);
    if (error != std::errc() || end != scene.data() + scene.size()) {
        return std::nullopt;
    }
    return index;
}

// Needs the build list loaded, because an index is checked against its scene count. A negative
// number such as "-1" still parses as an index and is refused here, not looked up as a file.
void CheckScene(const std::string& scene, platform::Engine& engine) {
    if (const std::optional<int> index = BuildIndex(scene)) {
        const int count = engine.Scenes().SceneCount();
        if (*index < 0 || *index >= count) {
            throw UsageError{"--scene " + scene + " is past the build list, which has scenes 0 to " +
                             std::to_string(count - 1)};
        }
        return;
    }
    std::error_code code;
    // With an error code passed in, a path that cannot be examined counts as missing and gives the
    // usage message instead of a filesystem exception.
    if (!std::filesystem::is_regular_file(scene, code)) {
        throw UsageError{"--scene '" + scene + "': no such scene file"};
    }
}

void CheckOut(const std::filesystem::path& out) {
    std::error_code code;
    // Made absolute first, since a bare "map.png" has an empty parent path; this way its folder is
    // the current one.
    const std::filesystem::path folder = std::filesystem::absolute(out, code).parent_path();
    if (std::filesystem::is_directory(out, code)) {
        throw UsageError{"--out '" + out.string() + "' is a folder, not a picture file"};
    }
    if (!std::filesystem::is_directory(folder, code)) {
        throw UsageError{"--out '" + out.string() + "': the folder '" + folder.string() + "' does not exist"};
    }
}

// Runs the first frame of the loaded scene, which starts it. A scene that loads another in that frame
// (the manager scene opens the saved level) hands over to it, and the new one gets its first frame.
const platform::Scene* StartedScene(platform::Engine& engine) {
    const platform::Scene* scene = nullptr;
    // A pass ticks the scene that is active at its start, and the loop ends once a tick leaves
    // that scene active. A level opened directly takes one tick; a manager scene that opens a
    // level takes two.
    for (int load = 0; load < MostLoadsFollowed && scene != engine.Scenes().ActiveScene(); ++load) {
        scene = engine.Scenes().ActiveScene();
        engine.Tick(FirstFrameSeconds);
    }
    return engine.Scenes().ActiveScene();
}

}  // namespace

const char* const MapHelp =
    R"(usage: stillshot map --out FILE.png [--scene INDEX|FILE] [--size PX] [--assets DIR]

Loads a level as a run does (its first frame: the waypoints compute their paths; the manager scene
hands over to the level it opens) and draws a top-down
map of it into a PNG, without a window: the route coloured by surface and shape, the waypoints
numbered in route order, a jump's samples as dots, where combat may begin on each fighting segment,
enemies, hostages, barrels and boxes, the scenery shaded by height, forward (+z) up, a scale bar in
metres and a legend.

  --scene INDEX|FILE   a build index or a scene file (default 1, the first level)
  --out FILE.png       the picture to write
  --size PX            the picture's height in pixels, 960 to 8192 (default 1920); the width
                       follows the level's shape
  --assets DIR         the content folder (default: assets/ here, else the source tree's)
)";

MapOptions ParseMapOptions(const std::vector<std::string>& args) {
    MapOptions options;
    OptionParser parser;
    parser.AddValue("--assets",
                    [&options](const std::string&, const std::string& value) { options.assets = value; });
    parser.AddValue("--scene",
                    [&options](const std::string&, const std::string& value) { options.scene = value; });
    parser.AddValue("--out",
                    [&options](const std::string&, const std::string& value) { options.out = value; });
    parser.AddValue("--size", [&options](const std::string& option, const std::string& value) {
        options.size = ParseSizeOption(value, option);
    });
    parser.Parse(args);
    // An empty path means --out was not given, the one option without a default.
    if (options.out.empty()) {
        throw UsageError{"map needs --out FILE.png; try `stillshot map --help`"};
    }
    return options;
}

int MapCommand(const std::vector<std::string>& args) {
    const MapOptions options = ParseMapOptions(args);
    if (options.assets) {
        CheckAssetsFolder(*options.assets, "--assets");
    }
    // Done before the engine is built, so a bad output path fails at once and not after the level
    // has loaded.
    CheckOut(options.out);
    platform::EngineSettings settings;
    settings.assetsRoot = FindAssets(options.assets);
    // A map never saves progress; the store is only there because a level expects one.
    settings.prefsFile = std::filesystem::temp_directory_path() / "stillshot-map-prefs.json";
    settings.logToStandardError = false;
    const auto engine = MakeGameEngine(std::move(settings));
    platform::LoadErrors errors;
    if (!engine->Scenes().LoadBuildList(errors)) {
        std::cerr << errors.Format();
        return 1;
    }
    CheckScene(options.scene, *engine);
    if (!LoadStartScene(*engine, options.scene, std::cerr)) {
        return 1;
    }
    // Must come before LevelMap::Read, which needs the paths that the waypoints compute in this
    // frame.
    const platform::Scene* scene = StartedScene(*engine);
    const LevelMap map = LevelMap::Read(*scene, engine->Types());

    std::string error;
    const auto font = frontend::FontFace::Load(frontend::FontFace::DefaultFile(), error);
    if (font == nullptr) {
        std::cerr << "stillshot map: " << error << "\n";
        return 1;
    }
    const MapPicture picture = MapPainter(*font).Paint(map, options.size);
    if (!picture.raster.WritePng(options.out, error)) {
        std::cerr << "stillshot map: " << error << "\n";
        return 1;
    }
    std::cout << "drew the map of '" << map.Name() << "' (" << map.Route().size() << " waypoints, "
              << map.Marks().size() << " marks) into " << options.out.string() << " ("
              << picture.raster.Width() << "x" << picture.raster.Height() << ")\n";
    return 0;
}

}  // namespace app
