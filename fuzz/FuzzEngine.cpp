/*
 * Builds the engine on the first call and returns that same one to every later call.
 */
#include "FuzzEngine.h"

#include <memory>

#include "FuzzInput.h"
#include "app/GameEngine.h"

namespace fuzz {

platform::Engine& GameEngine() {
    static const std::unique_ptr<platform::Engine> engine = [] {
        platform::EngineSettings settings;
        settings.assetsRoot = STILLSHOT_SOURCE_ASSETS;
        // This call completes the folder's static first, so it outlives the engine.
        settings.prefsFile = ScratchFolder() / "engine-prefs.json";
        settings.logToStandardError = false;
        return app::MakeGameEngine(std::move(settings));
    }();
    return *engine;
}

}  // namespace fuzz
