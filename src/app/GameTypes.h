#pragma once

namespace platform {
class TypeRegistry;
}

namespace app {

// Registers every gameplay component type with its authored fields and callable methods.
void RegisterGameTypes(platform::TypeRegistry& types);

}  // namespace app
