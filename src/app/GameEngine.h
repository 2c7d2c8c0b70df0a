#pragma once

#include <memory>

#include "platform/engine/Engine.h"

namespace app {

// An engine with every platform service and every game component type registered: what `run`,
// `play`, `validate` and the tests build on.
std::unique_ptr<platform::Engine> MakeGameEngine(platform::EngineSettings settings);

}  // namespace app
