#pragma once

#include "platform/engine/Engine.h"

namespace fuzz {

// One engine for the whole fuzzing process, with every game component type registered and the
// shipped assets as its library, so that fuzzed scenes can place the real templates. Its log stays
// quiet and its preference file lies in the scratch folder.
platform::Engine& GameEngine();

}  // namespace fuzz
