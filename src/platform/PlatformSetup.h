#pragma once

namespace platform {

class Engine;

// Registers the engine's own component types, adds its services (physics, render, UI, animation,
// effects) to a new engine and places each in the phases of the frame it runs in.
void InstallPlatform(Engine& engine);

}  // namespace platform
