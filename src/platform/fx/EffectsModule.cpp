#include "platform/fx/EffectsModule.h"

#include "platform/core/Engine.h"

namespace platform {

void InstallEffects(Engine& /*engine*/) {}

}  // namespace platform
