#include "weapons/KnifeProjectile.h"

namespace game {

void KnifeProjectile::Throw(float throwPower, float angularPower, platform::Vec3 direction) {
    Launch(throwPower, angularPower, direction);
}

}  // namespace game
