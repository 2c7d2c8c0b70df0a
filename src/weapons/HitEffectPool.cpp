/*
 * Lends out effects by whether they are playing, not by active state, so a requested effect counts
 * as taken only once its caller plays it.
 */
#include "weapons/HitEffectPool.h"

#include "flow/EventsManager.h"

namespace game {

void HitEffectPool::Reflect(platform::TypeBuilder<HitEffectPool>& type) {
    ReflectPool(type);
}

void HitEffectPool::Init() {
    ObjectsPool::Init();
    if (EventsManager::Instance != nullptr && !_provider.IsConnected()) {
        _provider = EventsManager::Instance->OnCallingHitEffect.Subscribe(this, &HitEffectPool::GetObject);
    }
}

bool HitEffectPool::Condition(const platform::ParticleEffect& obj) const {
    return !obj.IsPlaying();
}

}  // namespace game
