/*
 * Collects the children before offering GetObject on the hub, and checks the connection so that a
 * repeated Init does not subscribe a second time.
 */
#include "weapons/BulletPool.h"

#include "flow/EventsManager.h"

namespace game {

void BulletPool::Reflect(platform::TypeBuilder<BulletPool>& type) {
    ReflectPool(type);
}

void BulletPool::Init() {
    ObjectsPool::Init();
    if (EventsManager::Instance != nullptr && !_provider.IsConnected()) {
        _provider = EventsManager::Instance->OnCallingBullet.Subscribe(this, &BulletPool::GetObject);
    }
}

bool BulletPool::Condition(const Projectile& obj) const {
    return !obj.Object().ActiveInHierarchy();
}

}  // namespace game
