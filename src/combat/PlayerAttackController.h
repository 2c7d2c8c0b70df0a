#pragma once

#include <memory>
#include <vector>

#include "characters/Target.h"
#include "combat/TimeScaleStates.h"
#include "flow/CustomCoroutine.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/EventConnection.h"
#include "platform/core/LayerMask.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Math.h"

namespace platform {
class Camera;
class PostProcessVolume;
}  // namespace platform

namespace game {

class Hostage;
class ICallCombat;
class Player;
class WeaponAnimatorController;

// The hero's fighting brain: holds the target group of the segment being travelled, wakes it when
// the hero sets off, turns a tap into an aim point and the weapon's fire animation while a combat
// phase runs, keeps the flags that say whether the weapon may fire, and runs the combat phase with
// its slow motion and vignette. Every timed step counts real time, so it keeps its pace in slow
// motion.
class PlayerAttackController : public platform::Behaviour {
public:
    static constexpr float NormalFixedStep = 0.02f;     // seconds of scaled time, at level start
    static constexpr float SlowedFixedStep = 0.0005f;   // seconds, in slow motion and the defeat freeze
    static constexpr float RevertedFixedStep = 0.005f;  // seconds, from the first return to normal on
    static constexpr float RevertSeconds = 1.0f;        // real seconds of the climb back to 1
    static constexpr float DefeatScale = 0.2f;          // the defeat freeze starts here...
    static constexpr float FrozenScale = 0.1f;          // ...and eases down to here
    static constexpr float FreezeRate = 0.4f;           // ramp progress per real second: 2.5 s
    static constexpr float VignetteTolerance = 0.01f;   // blend weight at which a fade stops

    static void Reflect(platform::TypeBuilder<PlayerAttackController>& type);

    platform::Event<void()> OnCombatStart;
    platform::Event<void()> OnCombatEnd;

    // The handle over the combat phase; nullptr before start.
    CustomCoroutine<>* CombatProcess() const { return _combatProcess.get(); }
    // World point of the last shot; the world origin before the first.
    platform::Vec3 AimPoint() const { return _aimPoint; }
    bool AimPathAssigned() const { return _aimPathAssigned; }
    bool ReadyToShoot() const { return _readyToShoot; }
    bool WeaponReloading() const { return _weaponReloading; }
    bool InCombat() const { return _inCombat; }
    // The camera a tap aims through; nullptr when none is authored.
    platform::Camera* FirstPersonCamera() const { return _firstPersonCamera; }
    int TargetsCount() const { return static_cast<int>(_targets->size()); }

    void OnStart() override;
    void OnFrame() override;

    // pressPosition: screen pixels from the bottom-left in x and y, 0 in z. Does nothing outside a
    // combat phase; the caller tests the readiness flags.
    void Shoot(platform::Vec3 pressPosition);
    // Takes over a waypoint's live target group (kept, never copied) and wakes its members in list
    // order; nullptr leaves the controller with an empty group of its own.
    void SetTargets(std::vector<Target*>* targets);
    // The live target group, in list order.
    const std::vector<Target*>& Targets() const { return *_targets; }
    // The entries of the group of kind T (a target class or interface), in list order. Enemies are
    // the targets that fight back (ICallCombat).
    template <class T>
    std::vector<T*> GetTargets() const {
        std::vector<T*> found;
        for (Target* target : *_targets) {
            if (T* kind = dynamic_cast<T*>(target)) {
                found.push_back(kind);
            }
        }
        return found;
    }
    // Whether an enemy (a target that fights back) is still in the group.
    bool HaveEnemies() const;
    void SetFireAbility(bool value) { _readyToShoot = value; }
    void SetReloadingValue(bool value) { _weaponReloading = value; }

    // Heard on the hub: an enemy or a barrel died, in or out of combat.
    void EnemyDeath();
    // Heard on the hub at defeat: time freezes, and the level being lost, no return fire follows.
    // delay (real seconds before the end screens) is not used here.
    void DisableAttacks(float delay);
    void EnableAim();
    void DisableAim();

    platform::Routine Combat();
    platform::Routine TimeScaler(TimeScaleStates states);
    // finalValue: the blend weight to approach (0..1); speed: share of the gap closed per real second.
    platform::Routine SmoothVignetteChanging(float finalValue, float speed);

private:
    // Applies a time scale to the world and to the weapon's animation pace.
    void ApplyTimeScale(float scale);
    void ScaleWeaponSpeed(float scale);
    void SetWeaponInCombat(bool value);
    // The first surviving enemy fires once at the hero's combat body.
    void ReturnFire(const std::vector<ICallCombat*>& enemies);
    // Hostages cheer once the enemies of their group are dead, the dead hostages too.
    void CallSavedReactions(const std::vector<Hostage*>& hostages);
    // Where the ray through the screen point meets the first collider on the target layers, or its
    // far end.
    platform::Vec3 FindAimPoint(platform::Vec3 pressPosition) const;

    WeaponAnimatorController* _weaponAnimator = nullptr;
    platform::PostProcessVolume* _postProcessing = nullptr;
    platform::SceneObject* _weaponBase = nullptr;
    platform::SceneObject* _playerMark = nullptr;
    platform::Camera* _firstPersonCamera = nullptr;
    Player* _player = nullptr;
    platform::LayerMask _targetLayers = platform::LayerMask::All();
    float _vignetteEnableSpeed = 0.0f;   // per real second
    float _vignetteDisableSpeed = 0.0f;  // per real second
    float _slowedTimeScale = 0.2f;
    float _combatDuration = 5.0f;     // real seconds
    float _returnWeaponSpeed = 1.0f;  // per real second
    float _maxDistance = 100.0f;      // world units
    platform::Vec3 _aimPoint{0.0f};
    bool _readyToShoot = false;
    bool _weaponReloading = false;
    bool _inCombat = false;
    // Set by the level's victory or defeat: the enemies hold their return fire from then on.
    bool _levelDecided = false;
    // Nothing changes it: taps are always offered to the controller.
    bool _aimPathAssigned = true;
    platform::Quat _defaultWeaponRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // The group until a waypoint hands over its own: empty, and shared with no one.
    std::vector<Target*> _ownTargets;
    std::vector<Target*>* _targets = &_ownTargets;
    std::unique_ptr<CustomCoroutine<TimeScaleStates>> _timeScaler;
    std::unique_ptr<CustomCoroutine<float, float>> _vignetteChanging;
    std::unique_ptr<CustomCoroutine<>> _combatProcess;
    platform::EventConnection _enemyDie;
    platform::EventConnection _defeat;
    platform::EventConnection _victory;
};

}  // namespace game
