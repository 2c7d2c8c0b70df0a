#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/EventConnection.h"
#include "platform/data/TypeRegistry.h"

namespace platform {
class AnimationController;
}

namespace game {

class FiringSystem;
class PlayerAttackController;

// The receiver of the events placed in the weapon's animation clips: the intro's start of the run,
// the weapon becoming ready and reloading, the moment a projectile leaves the main weapon or the
// left-hand pistol, and the knife model coming into view. It also plays the intro when the game
// starts. It sits on the object of the weapon's animation controller, whose events call it by name.
class WeaponAnimEvents : public platform::Behaviour {
public:
    // The knife model's layer once shown: the default layer, drawn by the weapon camera.
    static constexpr int ShownKnifeLayer = 0;

    static void Reflect(platform::TypeBuilder<WeaponAnimEvents>& type);

    // The weapon swap's choice; nullptr until the first swap, and then no shot is released.
    void SetFiringSystem(FiringSystem* firingSystem) { _firingSystem = firingSystem; }
    FiringSystem* CurrentFiringSystem() const { return _firingSystem; }

    void PreStartAction();
    void StartMovement();
    void EnableFireAbility();
    void DisableFireAbility();
    void EnableReloading();
    void DisableReloading();
    void Fire();
    void LeftPistolShot();
    void EnableKnife();

    void OnCreate() override;
    void OnStart() override;

private:
    // Fires toward the attack controller's last aim point from the firing system's launcher.
    void FireTowardAimPoint(FiringSystem* firingSystem) const;

    PlayerAttackController* _attackController = nullptr;
    FiringSystem* _leftPistol = nullptr;
    platform::SceneObject* _mainKnife = nullptr;
    FiringSystem* _firingSystem = nullptr;
    platform::AnimationController* _animator = nullptr;
    platform::EventConnection _startGame;
};

}  // namespace game
