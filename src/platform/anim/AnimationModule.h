#pragma once

namespace platform {

class Engine;
class AnimationService;

// Registers this subsystem's component types and adds its service to the engine; returns the service, for
// the caller to place in the frame's phases.
AnimationService& InstallAnimation(Engine& engine);

}  // namespace platform
