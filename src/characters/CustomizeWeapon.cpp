/*
 * Registers a hand weapon's fields; CharacterCustomizer::SetWeapon reads the animation set and
 * firing system through the getters.
 */
#include "characters/CustomizeWeapon.h"

#include "weapons/FiringSystem.h"

namespace game {

void CustomizeWeapon::Reflect(platform::TypeBuilder<CustomizeWeapon>& type) {
    type.Field("_appropriateController", &CustomizeWeapon::_appropriateController)
        .Field("_fireSystem", &CustomizeWeapon::_fireSystem)
        .Field("_aim", &CustomizeWeapon::_aim);
}

}  // namespace game
