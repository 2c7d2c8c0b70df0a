#pragma once

#include "platform/data/TypeRegistry.h"
#include "platform/fx/ParticleEffect.h"
#include "weapons/ObjectsPool.h"

namespace game {

// The pool of the level's hit effects, served on the hub's OnCallingHitEffect once pooling is built.
class HitEffectPool : public ObjectsPool<platform::ParticleEffect> {
public:
    static void Reflect(platform::TypeBuilder<HitEffectPool>& type);
};

}  // namespace game
