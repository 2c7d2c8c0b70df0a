#pragma once

namespace platform {

class Engine;
class PhysicsWorld;

// Registers this subsystem's component types and adds its service to the engine; returns the service, for
// the caller to place in the frame's phases.
PhysicsWorld& InstallPhysics(Engine& engine);

}  // namespace platform
