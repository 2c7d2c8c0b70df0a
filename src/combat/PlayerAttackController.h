#pragma once

#include <vector>

#include "flow/CustomCoroutine.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Math.h"

namespace game {

class Target;

// The hero's fighting brain: holds the target group of the segment being travelled, the flags that
// say whether the weapon may fire, and the aim point of the last shot, and turns a tap into a shot
// while a combat phase runs. Outside combat a shot does nothing. Until the combat phase is built no
// phase runs: the controller is never in combat and sees no enemy.
class PlayerAttackController : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<PlayerAttackController>& type);

    platform::Event<void()> OnCombatStart;
    platform::Event<void()> OnCombatEnd;

    // The handle over the combat phase; nullptr while no combat phase can be run.
    CustomCoroutine<>* CombatProcess() const { return nullptr; }
    // World point of the last shot; the world origin before the first.
    platform::Vec3 AimPoint() const { return _aimPoint; }
    bool AimPathAssigned() const { return _aimPathAssigned; }
    bool ReadyToShoot() const { return _readyToShoot; }
    bool WeaponReloading() const { return _weaponReloading; }
    bool InCombat() const { return _inCombat; }
    int TargetsCount() const { return _targets != nullptr ? static_cast<int>(_targets->size()) : 0; }

    // pressPosition: screen pixels from the bottom-left in x and y, 0 in z.
    void Shoot(platform::Vec3 pressPosition);
    // Takes over a waypoint's live target group (kept, never copied); nullptr clears it.
    void SetTargets(std::vector<Target*>* targets) { _targets = targets; }
    // Whether an enemy is still in the group: none can be told apart until enemies exist.
    bool HaveEnemies() const { return false; }
    void SetFireAbility(bool value) { _readyToShoot = value; }
    void SetReloadingValue(bool value) { _weaponReloading = value; }

private:
    platform::Vec3 _aimPoint{0.0f};
    bool _readyToShoot = false;
    bool _weaponReloading = false;
    bool _inCombat = false;
    // Nothing changes it: taps are always offered to the controller.
    bool _aimPathAssigned = true;
    std::vector<Target*>* _targets = nullptr;
};

}  // namespace game
