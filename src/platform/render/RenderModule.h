#pragma once

namespace platform {

class Engine;

// Registers this subsystem's component types and adds its service to the engine.
void InstallRender(Engine& engine);

}  // namespace platform
