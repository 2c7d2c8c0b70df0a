#include "weapons/KnifePool.h"

namespace game {

void KnifePool::Reflect(platform::TypeBuilder<KnifePool>& type) {
    ReflectPool(type);
}

}  // namespace game
