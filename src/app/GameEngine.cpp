/*
 * Builds an engine from the given settings, installing the platform first and then adding the
 * game's component types to its registry.
 */
#include "app/GameEngine.h"

#include "app/GameTypes.h"
#include "platform/PlatformSetup.h"

namespace app {

std::unique_ptr<platform::Engine> MakeGameEngine(platform::EngineSettings settings) {
    auto engine = std::make_unique<platform::Engine>(std::move(settings));
    platform::InstallPlatform(*engine);
    RegisterGameTypes(engine->Types());
    return engine;
}

}  // namespace app
