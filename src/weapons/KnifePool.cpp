/*
 * Lends knives through the hub; GetObject leaves a knife's state untouched, so it counts as taken
 * only once the caller has switched it on.
 */
#include "weapons/KnifePool.h"

#include "flow/EventsManager.h"

namespace game {

void KnifePool::Reflect(platform::TypeBuilder<KnifePool>& type) {
    ReflectPool(type);
}

void KnifePool::Init() {
    ObjectsPool::Init();
    if (EventsManager::Instance != nullptr && !_provider.IsConnected()) {
        _provider = EventsManager::Instance->OnCallingKnife.Subscribe(this, &KnifePool::GetObject);
    }
}

bool KnifePool::Condition(const Projectile& obj) const {
    return !obj.Object().ActiveSelf() || !obj.Object().ActiveInHierarchy();
}

}  // namespace game
