#include "platform/physics/PhysicsModule.h"

#include "platform/core/Engine.h"

namespace platform {

void InstallPhysics(Engine& /*engine*/) {}

}  // namespace platform
