#pragma once

namespace platform {

class Engine;

// Registers the engine's own component types and adds its services (physics, animation, effects,
// UI) to a new engine, in the order the frame calls them.
void InstallPlatform(Engine& engine);

}  // namespace platform
