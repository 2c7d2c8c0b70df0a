/*
 * Subscribes to the hub's swap event at start and, for each weapon announced, moves the hero from
 * the held weapon to the new one, which it remembers so that the next swap knows what to hide.
 */
#include "weapons/SwapWeaponHandler.h"

#include "combat/WeaponAnimEvents.h"
#include "flow/EventsManager.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"
#include "weapons/SwapableWeapon.h"

namespace game {

void SwapWeaponHandler::Reflect(platform::TypeBuilder<SwapWeaponHandler>& type) {
    type.Field("_animEvents", &SwapWeaponHandler::_animEvents)
        .Field("_weaponAnimator", &SwapWeaponHandler::_weaponAnimator);
}

void SwapWeaponHandler::OnStart() {
    if (EventsManager::Instance != nullptr) {
        _swapping = EventsManager::Instance->OnSwapingWeapon.Subscribe(this, &SwapWeaponHandler::SwapWeapon);
    }
}

void SwapWeaponHandler::SwapWeapon(SwapableWeapon* weapon) {
    if (weapon == nullptr) {
        return;
    }
    // The old weapon is hidden before the new one is shown, so announcing the weapon already held
    // leaves it visible.
    if (_currentWeapon != nullptr) {
        _currentWeapon->SetModelsActivity(false);
        _currentWeapon->Object().SetActive(false);
    }
    weapon->Object().SetActive(true);
    weapon->SetModelsActivity(true);
    if (_animEvents != nullptr) {
        _animEvents->SetFiringSystem(weapon->FiringSystem());
    }
    // A weapon without an animation set leaves the animator's current one in place.
    if (_weaponAnimator != nullptr && weapon->AnimatorController() != nullptr) {
        _weaponAnimator->SetAnimationSet(weapon->AnimatorController());
    }
    _currentWeapon = weapon;
}

}  // namespace game
