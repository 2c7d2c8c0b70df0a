#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/EventConnection.h"
#include "platform/data/TypeRegistry.h"

namespace platform {
class AnimationController;
}  // namespace platform

namespace game {

class SwapableWeapon;
class WeaponAnimEvents;

// Puts the weapon announced on the hub in the hero's hand: hides the one held before, shows the
// new one, and gives its firing system and animation set to the hero's weapon animation.
class SwapWeaponHandler : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<SwapWeaponHandler>& type);

    void OnStart() override;

    SwapableWeapon* CurrentWeapon() const { return _currentWeapon; }

private:
    void SwapWeapon(SwapableWeapon* weapon);

    WeaponAnimEvents* _animEvents = nullptr;
    platform::AnimationController* _weaponAnimator = nullptr;
    SwapableWeapon* _currentWeapon = nullptr;
    platform::EventConnection _swapping;
};

}  // namespace game
