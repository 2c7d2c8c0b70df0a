#pragma once

namespace platform {

class Engine;
class EffectsService;

// Registers this subsystem's component types and adds its service to the engine; returns the service, for
// the caller to place in the frame's phases.
EffectsService& InstallEffects(Engine& engine);

}  // namespace platform
