#include "platform/fx/EffectsModule.h"

#include "platform/engine/Engine.h"
#include "platform/fx/EffectsService.h"
#include "platform/fx/ParticleEffect.h"

namespace platform {

void InstallEffects(Engine& engine) {
    engine.Types().Register<ParticleEffect>("ParticleEffect");
    engine.AddService<EffectsService>(engine);
}

}  // namespace platform
