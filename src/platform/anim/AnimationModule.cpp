#include "platform/anim/AnimationModule.h"

#include "platform/core/Engine.h"

namespace platform {

void InstallAnimation(Engine& /*engine*/) {}

}  // namespace platform
