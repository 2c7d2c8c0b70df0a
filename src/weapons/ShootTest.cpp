/*
 * Polls one authored key and, when it goes down, fires the rig's firing system along the object's
 * forward axis. The weapon is put in hand first, because the storage judges by the active weapon
 * whether projectiles stick.
 */
#include "weapons/ShootTest.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/core/Keyboard.h"
#include "platform/core/SceneObject.h"
#include "platform/engine/Engine.h"
#include "weapons/FiringSystem.h"
#include "weapons/SwapableWeapon.h"
#include "weapons/SwapableWeaponStorage.h"

namespace game {

void ShootTest::Reflect(platform::TypeBuilder<ShootTest>& type) {
    type.Field("_fs", &ShootTest::_fs)
        .Field("_key", &ShootTest::_key)
        .Rule("the key is one of the key names of input scripts", [](const ShootTest& rig) {
            return platform::KeyFromName(rig._key).has_value();
        });
}

void ShootTest::OnFrame() {
    const std::optional<platform::Key> key = platform::KeyFromName(_key);
    if (_fs == nullptr || !key.has_value() || !GetEngine().GetKeyboard().WentDown(*key)) {
        return;
    }
    TakeInHand();
    _fs->Fire(GetTransform().Forward());
}

void ShootTest::TakeInHand() const {
    SwapableWeaponStorage* storage = SwapableWeaponStorage::Instance;
    if (storage == nullptr) {
        return;
    }
    const std::vector<SwapableWeapon*>& weapons = storage->GetWeapons();
    // Searched before anything is switched: for a rig outside the roster, the loop below would
    // match no weapon and deactivate them all.
    const bool inRoster = std::any_of(weapons.begin(), weapons.end(), [this](const SwapableWeapon* weapon) {
        return weapon != nullptr && weapon->FiringSystem() == _fs;
    });
    if (!inRoster) {
        return;
    }
    for (SwapableWeapon* weapon : weapons) {
        if (weapon != nullptr) {
            // With _fs on the second of three weapons, the calls are false, true, false.
            weapon->Object().SetActive(weapon->FiringSystem() == _fs);
        }
    }
}

}  // namespace game
