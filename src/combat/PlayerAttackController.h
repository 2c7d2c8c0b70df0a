#pragma once

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Math.h"

namespace game {

// The hero's fighting brain: holds the flags that say whether the weapon may fire and turns a tap
// into a shot while a combat phase runs. Outside combat a shot does nothing.
class PlayerAttackController : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<PlayerAttackController>& type);

    bool AimPathAssigned() const { return _aimPathAssigned; }
    bool ReadyToShoot() const { return _readyToShoot; }
    bool WeaponReloading() const { return _weaponReloading; }
    bool InCombat() const { return _inCombat; }

    // pressPosition: screen pixels from the bottom-left in x and y, 0 in z.
    void Shoot(platform::Vec3 pressPosition);

private:
    bool _readyToShoot = false;
    bool _weaponReloading = false;
    bool _inCombat = false;
    // Nothing changes it: taps are always offered to the controller.
    bool _aimPathAssigned = true;
};

}  // namespace game
