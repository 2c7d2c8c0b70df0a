/*
 * Turns named animation events into calls on the event hub, the attack controller and the firing
 * systems. Control runs both ways: the hub's OnStartGame sets the intro trigger on the animator,
 * and the StartMovement event later tells the hub that the run begins. The readiness and reloading
 * events only flip flags in the attack controller. Both shot events share one helper, which aims
 * from a launcher at the controller's stored aim point.
 */
#include "combat/WeaponAnimEvents.h"

#include "combat/PlayerAttackController.h"
#include "flow/EventsManager.h"
#include "platform/anim/AnimationController.h"
#include "weapons/FiringSystem.h"

namespace game {

void WeaponAnimEvents::Reflect(platform::TypeBuilder<WeaponAnimEvents>& type) {
    // Animation events find their methods by these strings, so renaming one breaks the clips that
    // use it. _firingSystem is not registered because SetFiringSystem supplies it at run time.
    type.Field("_attackController", &WeaponAnimEvents::_attackController)
        .Field("_leftPistol", &WeaponAnimEvents::_leftPistol)
        .Field("_mainKnife", &WeaponAnimEvents::_mainKnife)
        .Method("StartMovement", &WeaponAnimEvents::StartMovement)
        .Method("EnableFireAbility", &WeaponAnimEvents::EnableFireAbility)
        .Method("DisableFireAbility", &WeaponAnimEvents::DisableFireAbility)
        .Method("EnableReloading", &WeaponAnimEvents::EnableReloading)
        .Method("DisableReloading", &WeaponAnimEvents::DisableReloading)
        .Method("Fire", &WeaponAnimEvents::Fire)
        .Method("LeftPistolShot", &WeaponAnimEvents::LeftPistolShot)
        .Method("EnableKnife", &WeaponAnimEvents::EnableKnife);
}

void WeaponAnimEvents::OnCreate() {
    _animator = Object().GetComponent<platform::AnimationController>();
}

void WeaponAnimEvents::OnStart() {
    // The hub fills Instance in its own OnCreate, hence the wait until OnStart. Without a hub
    // here, nothing subscribes later.
    if (EventsManager::Instance != nullptr) {
        _startGame = EventsManager::Instance->OnStartGame.Subscribe(this, &WeaponAnimEvents::PreStartAction);
    }
}

void WeaponAnimEvents::PreStartAction() {
    if (_animator != nullptr) {
        _animator->SetTrigger("Start Game");
    }
}

void WeaponAnimEvents::StartMovement() {
    if (EventsManager::Instance != nullptr) {
        EventsManager::Instance->StartMoving();
    }
}

void WeaponAnimEvents::EnableFireAbility() {
    if (_attackController != nullptr) {
        _attackController->SetFireAbility(true);
    }
}

void WeaponAnimEvents::DisableFireAbility() {
    if (_attackController != nullptr) {
        _attackController->SetFireAbility(false);
    }
}

void WeaponAnimEvents::EnableReloading() {
    if (_attackController != nullptr) {
        _attackController->SetReloadingValue(true);
    }
}

void WeaponAnimEvents::DisableReloading() {
    if (_attackController != nullptr) {
        _attackController->SetReloadingValue(false);
    }
}

// Reads the aim point when the event fires, not at the tap, so the latest stored point counts.
void WeaponAnimEvents::Fire() {
    FireTowardAimPoint(_firingSystem);
}

void WeaponAnimEvents::LeftPistolShot() {
    FireTowardAimPoint(_leftPistol);
}

void WeaponAnimEvents::EnableKnife() {
    if (_mainKnife != nullptr) {
        _mainKnife->SetLayer(ShownKnifeLayer);
    }
}

// Only direction reaches Fire, not distance: a launcher at (0, 1, 0) and an aim point at (0, 1,
// 10) differ by (0, 0, 10), which normalizes to (0, 0, 1).
void WeaponAnimEvents::FireTowardAimPoint(FiringSystem* firingSystem) const {
    if (firingSystem == nullptr || firingSystem->Launcher() == nullptr) {
        return;
    }
    // Before any shot the aim point is the world origin.
    const platform::Vec3 aimPoint =
        _attackController != nullptr ? _attackController->AimPoint() : platform::Vec3(0.0f);
    // An aim point on the launcher gives no direction: the shot goes off with a zero direction
    // rather than a NaN one.
    firingSystem->Fire(
        platform::math::SafeNormalize(aimPoint - firingSystem->Launcher()->GetTransform().Position()));
}

}  // namespace game
