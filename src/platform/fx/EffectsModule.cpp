/*
 * Wires particle effects into an engine: the component type by name, then the service that steps
 * its instances.
 */
#include "platform/fx/EffectsModule.h"

#include "platform/engine/Engine.h"
#include "platform/fx/EffectsService.h"
#include "platform/fx/ParticleEffect.h"

namespace platform {

EffectsService& InstallEffects(Engine& engine) {
    engine.Types().Register<ParticleEffect>("ParticleEffect");
    return engine.AddService<EffectsService>(engine);
}

}  // namespace platform
