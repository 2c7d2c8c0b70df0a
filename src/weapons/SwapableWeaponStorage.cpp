/*
 * Publishes the level's weapon roster through a static pointer and answers its own attachability
 * event, to which it subscribes at start.
 */
#include "weapons/SwapableWeaponStorage.h"

#include "weapons/FiringSystem.h"
#include "weapons/SwapableWeapon.h"

namespace game {

SwapableWeaponStorage* SwapableWeaponStorage::Instance = nullptr;

void SwapableWeaponStorage::Reflect(platform::TypeBuilder<SwapableWeaponStorage>& type) {
    type.Field("_weapons", &SwapableWeaponStorage::_weapons)
        .Property("ProjectileAttachability", &SwapableWeaponStorage::ProjectileAttachability);
}

void SwapableWeaponStorage::OnCreate() {
    Instance = this;
}

void SwapableWeaponStorage::OnStart() {
    _checkAttachability =
        OnCheckProjectileAttachability.Subscribe(this, &SwapableWeaponStorage::CheckAttachability);
}

void SwapableWeaponStorage::OnDestroyed() {
    // A storage created later may have taken over Instance, and its pointer must survive the end
    // of this one.
    if (Instance == this) {
        Instance = nullptr;
    }
}

bool SwapableWeaponStorage::CheckAttachability() {
    for (const SwapableWeapon* weapon : _weapons) {
        // The object's own active flag marks the weapon in hand, so hiding the models alone does
        // not change the answer.
        if (weapon != nullptr && weapon->Object().ActiveSelf() && weapon->FiringSystem() != nullptr &&
            weapon->FiringSystem()->AttachableProjectiles()) {
            return true;
        }
    }
    return false;
}

}  // namespace game
