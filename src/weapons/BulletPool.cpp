#include "weapons/BulletPool.h"

namespace game {

void BulletPool::Reflect(platform::TypeBuilder<BulletPool>& type) {
    ReflectPool(type);
}

}  // namespace game
