#pragma once

#include "platform/core/EventConnection.h"
#include "platform/data/TypeRegistry.h"
#include "platform/fx/ParticleEffect.h"
#include "weapons/ObjectsPool.h"

namespace game {

// The pool of the level's hit effects: the provider of the hub's OnCallingHitEffect from its start on.
class HitEffectPool : public ObjectsPool<platform::ParticleEffect> {
public:
    static void Reflect(platform::TypeBuilder<HitEffectPool>& type);

protected:
    void Init() override;
    // Free: the effect has stopped playing, wherever it was last shown.
    bool Condition(const platform::ParticleEffect& obj) const override;

private:
    platform::EventConnection _provider;
};

}  // namespace game
