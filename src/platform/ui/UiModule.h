#pragma once

namespace platform {

class Engine;
class UiService;

// Registers this subsystem's component types and adds its service to the engine; returns the service, for
// the caller to place in the frame's phases.
UiService& InstallUi(Engine& engine);

}  // namespace platform
