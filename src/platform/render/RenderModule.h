#pragma once

namespace platform {

class Engine;
class RenderService;

// Registers this subsystem's component types and adds its service to the engine; returns the service, for
// the caller to place in the frame's phases.
RenderService& InstallRender(Engine& engine);

}  // namespace platform
