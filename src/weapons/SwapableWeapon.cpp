/*
 * At start a weapon subscribes to the storage's event, settles its lock and switches its object
 * off; later its models follow that event or the swap handler's direct calls.
 */
#include "weapons/SwapableWeapon.h"

#include "flow/LevelManager.h"
#include "platform/core/SceneObject.h"
#include "weapons/FiringSystem.h"
#include "weapons/SwapableWeaponStorage.h"

namespace game {

void SwapableWeapon::Reflect(platform::TypeBuilder<SwapableWeapon>& type) {
    type.Field("_firingSystem", &SwapableWeapon::_firingSystem)
        .Field("_icon", &SwapableWeapon::_icon)
        .Field("_animatorController", &SwapableWeapon::_animatorController)
        .Field("_weaponModels", &SwapableWeapon::_weaponModels)
        .Field("_unlockLevel", &SwapableWeapon::_unlockLevel)
        .Property("Locked", &SwapableWeapon::Locked);
}

void SwapableWeapon::OnStart() {
    if (SwapableWeaponStorage::Instance != nullptr) {
        _setActive = SwapableWeaponStorage::Instance->OnSetWeaponActive.Subscribe(this, &SwapableWeapon::SetModelsActivity);
    }
    // With _unlockLevel 3, levels 1 and 2 lock the weapon and level 3 opens it.
    _locked = LevelManager::Instance != nullptr && LevelManager::Instance->CurrentLevel() < _unlockLevel;
    Object().SetActive(false);
}

// The weapon's own object keeps its active state, which is what CheckAttachability reads.
void SwapableWeapon::SetModelsActivity(bool value) {
    for (platform::SceneObject* model : _weaponModels) {
        if (model != nullptr) {
            model->SetActive(value);
        }
    }
}

}  // namespace game
