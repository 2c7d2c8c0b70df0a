#include "combat/PlayerAttackController.h"

namespace game {

void PlayerAttackController::Reflect(platform::TypeBuilder<PlayerAttackController>& type) {
    type.Property("AimPathAssigned", &PlayerAttackController::AimPathAssigned)
        .Property("ReadyToShoot", &PlayerAttackController::ReadyToShoot)
        .Property("WeaponReloading", &PlayerAttackController::WeaponReloading)
        .Property("InCombat", &PlayerAttackController::InCombat)
        .Property("AimPoint", &PlayerAttackController::AimPoint)
        .Property("TargetsCount", &PlayerAttackController::TargetsCount);
}

void PlayerAttackController::Shoot(platform::Vec3 /*pressPosition*/) {
    if (!_inCombat) {
        return;
    }
}

}  // namespace game
