#include "weapons/HitEffectPool.h"

namespace game {

void HitEffectPool::Reflect(platform::TypeBuilder<HitEffectPool>& type) {
    ReflectPool(type);
}

}  // namespace game
