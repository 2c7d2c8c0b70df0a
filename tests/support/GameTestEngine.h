#pragma once

#include "app/GameEngine.h"
#include "support/TestEngine.h"

namespace testing_support {

// A test engine with the game's component types registered beside the platform's.
struct GameTestEngine : TestEngine {
    explicit GameTestEngine(std::filesystem::path assets = STILLSHOT_SOURCE_ASSETS)
        : TestEngine(std::move(assets), &app::MakeGameEngine) {}
};

}  // namespace testing_support
