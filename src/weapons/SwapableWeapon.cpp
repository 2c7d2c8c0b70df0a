#include "weapons/SwapableWeapon.h"

#include "weapons/FiringSystem.h"

namespace game {

void SwapableWeapon::Reflect(platform::TypeBuilder<SwapableWeapon>& type) {
    type.Field("_firingSystem", &SwapableWeapon::_firingSystem)
        .Field("_icon", &SwapableWeapon::_icon)
        .Field("_animatorController", &SwapableWeapon::_animatorController)
        .Field("_weaponModels", &SwapableWeapon::_weaponModels)
        .Field("_unlockLevel", &SwapableWeapon::_unlockLevel)
        .Property("Locked", &SwapableWeapon::Locked);
}

}  // namespace game
