#pragma once

namespace platform {
class TypeRegistry;
}

namespace game {

// Registers every gameplay component type with its authored fields and callable methods.
void RegisterGameTypes(platform::TypeRegistry& types);

}  // namespace game
