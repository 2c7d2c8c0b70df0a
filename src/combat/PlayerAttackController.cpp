/*
 * Runs the combat phase, a window of real time in slow motion during which taps aim and fire the
 * weapon. SetTargets takes a group and alerts it, and Combat waits until the time is up or
 * EnemyDeath clears _inCombat because no enemy is left. Surviving enemies then get one return
 * shot, while a group without enemies has its hostages told they are saved. Time scale, vignette
 * and combat each have a coroutine object made in OnStart, so OnStart must run before EnableAim or
 * DisableAim.
 */
#include "combat/PlayerAttackController.h"

#include <cmath>

#include "characters/Hostage.h"
#include "characters/ICallCombat.h"
#include "characters/ICallReaction.h"
#include "characters/Target.h"
#include "combat/Player.h"
#include "combat/WeaponAnimatorController.h"
#include "flow/EventsManager.h"
#include "platform/core/Time.h"
#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcessVolume.h"

namespace game {

namespace {

// Rates are shares of a gap closed per real second; a thousand closes any gap within a frame.
constexpr platform::NumberRange RateRange = platform::NumberRange::Between(0.0, 1000.0);

}  // namespace

void PlayerAttackController::Reflect(platform::TypeBuilder<PlayerAttackController>& type) {
    type.Field("_weaponAnimator", &PlayerAttackController::_weaponAnimator)
        .Field("_postProcessing", &PlayerAttackController::_postProcessing)
        .Field("_weaponBase", &PlayerAttackController::_weaponBase)
        .Field("_playerMark", &PlayerAttackController::_playerMark)
        .Field("_firstPersonCamera", &PlayerAttackController::_firstPersonCamera)
        .Field("_player", &PlayerAttackController::_player)
        .Field("_targetLayers", &PlayerAttackController::_targetLayers)
        .Field("_vignetteEnableSpeed", &PlayerAttackController::_vignetteEnableSpeed, RateRange)
        .Field("_vignetteDisableSpeed", &PlayerAttackController::_vignetteDisableSpeed, RateRange)
        // A time scale of 0 would freeze the combat phase's world for good.
        .Field("_slowedTimeScale", &PlayerAttackController::_slowedTimeScale,
               platform::NumberRange::Between(0.01, 1.0))
        .Field("_combatDuration", &PlayerAttackController::_combatDuration,
               platform::NumberRange::Above(0.0, 3600.0))  // real seconds
        .Field("_returnWeaponSpeed", &PlayerAttackController::_returnWeaponSpeed, RateRange)
        .Property("AimPathAssigned", &PlayerAttackController::AimPathAssigned)
        .Property("ReadyToShoot", &PlayerAttackController::ReadyToShoot)
        .Property("WeaponReloading", &PlayerAttackController::WeaponReloading)
        .Property("InCombat", &PlayerAttackController::InCombat)
        .Property("AimPoint", &PlayerAttackController::AimPoint)
        .Property("TargetsCount", &PlayerAttackController::TargetsCount);
}

void PlayerAttackController::OnStart() {
    if (EventsManager::Instance != nullptr) {
        _enemyDie = EventsManager::Instance->OnEnemyDie.Subscribe(this, &PlayerAttackController::EnemyDeath);
        _defeat = EventsManager::Instance->OnDefeat.Subscribe(this, &PlayerAttackController::DisableAttacks);
        // Victory only marks the level as decided, which keeps Combat from starting return fire
        // afterwards. Defeat sets the same flag in DisableAttacks.
        _victory = EventsManager::Instance->OnVictory.Subscribe([this](float) { _levelDecided = true; });
    }
    _timeScaler = std::make_unique<CustomCoroutine<TimeScaleStates>>(
        *this, &PlayerAttackController::TimeScaler, "TimeScaler");
    _vignetteChanging = std::make_unique<CustomCoroutine<float, float>>(
        *this, &PlayerAttackController::SmoothVignetteChanging, "SmoothVignetteChanging");
    _combatProcess = std::make_unique<CustomCoroutine<>>(*this, &PlayerAttackController::Combat, "Combat");
    // Zero angles give the identity rotation, the rest pose to which OnFrame returns the weapon.
    _defaultWeaponRotation = platform::math::FromEuler({0.0f, 0.0f, 0.0f});
    if (_postProcessing != nullptr) {
        _postProcessing->SetWeight(0.0f);
    }
    // The scene starts at normal speed whatever scale was in force before, with the physics step
    // that goes with it.
    GetTime().SetTimeScale(1.0f);
    GetTime().SetFixedDeltaTime(NormalFixedStep);
}

void PlayerAttackController::OnFrame() {
    // Shoot clears _readyToShoot, so the weapon keeps pointing at the aim point until the flag is
    // set again.
    if (!_readyToShoot || _weaponBase == nullptr) {
        return;
    }
    // Real time: the weapon settles at the same pace in slow motion.
    platform::Transform& weapon = _weaponBase->GetTransform();
    // Closes a share of the remaining angle each frame. A speed of 5 and a frame of 0.02 s close a
    // tenth of it, so the weapon slows as it nears rest.
    weapon.SetLocalRotation(platform::math::Nlerp(weapon.LocalRotation(), _defaultWeaponRotation,
                                                  _returnWeaponSpeed * GetTime().RealDeltaTime()));
}

void PlayerAttackController::Shoot(platform::Vec3 pressPosition) {
    // Only _inCombat is tested here; the ready and reloading flags are written below but do not
    // hold back a shot.
    if (!_inCombat) {
        return;
    }
    _aimPoint = FindAimPoint(pressPosition);
    if (_weaponBase != nullptr) {
        _weaponBase->GetTransform().LookAt(_aimPoint);
    }
    if (_weaponAnimator != nullptr) {
        _weaponAnimator->SetTrigger("Fire");
    }
    _readyToShoot = false;
    _weaponReloading = true;
}

// Without a camera the previous aim point is kept. Otherwise the result is the first hit on the
// target layers, or the point at _maxDistance along the ray when nothing is hit, so the weapon has
// a point to look at even on a miss.
platform::Vec3 PlayerAttackController::FindAimPoint(platform::Vec3 pressPosition) const {
    if (_firstPersonCamera == nullptr) {
        return _aimPoint;
    }
    const platform::Ray ray = _firstPersonCamera->ScreenPointToRay({pressPosition.x, pressPosition.y});
    if (auto* physics = GetEngine().Service<platform::PhysicsWorld>()) {
        platform::RaycastHit hit;
        if (physics->Raycast(ray.origin, ray.direction, _maxDistance, _targetLayers, hit)) {
            return hit.point;
        }
    }
    return ray.GetPoint(_maxDistance);
}

void PlayerAttackController::SetTargets(std::vector<Target*>* targets) {
    // A null group falls back to the controller's own list, so the loops over _targets need no
    // null test afterwards.
    _targets = targets != nullptr ? targets : &_ownTargets;
    for (Target* target : *_targets) {
        if (auto* reacting = dynamic_cast<ICallReaction*>(target)) {
            reacting->CallReaction(_playerMark);
        }
        // The two casts are independent: a target that implements both interfaces reacts first and
        // then takes up the fight, while a hostage gets only the reaction.
        if (auto* enemy = dynamic_cast<ICallCombat*>(target)) {
            enemy->CallFirefight();
        }
    }
}

// Looks at membership of the group and not at IsDead, so a dead enemy counts until it has left the
// list. Hostages do not implement ICallCombat and so do not keep a fight going.
bool PlayerAttackController::HaveEnemies() const {
    for (Target* target : *_targets) {
        if (dynamic_cast<ICallCombat*>(target) != nullptr) {
            return true;
        }
    }
    return false;
}

void PlayerAttackController::EnemyDeath() {
    SetWeaponInCombat(true);
    ScaleWeaponSpeed(GetTime().TimeScale());
    // With the last enemy gone, clearing _inCombat lets Combat's loop end at its next check,
    // before its time is up, and stops further taps from firing.
    if (!HaveEnemies()) {
        _readyToShoot = false;
        _inCombat = false;
    }
}

void PlayerAttackController::DisableAttacks(float /*delay*/) {
    _levelDecided = true;
    if (_timeScaler != nullptr) {
        _timeScaler->Start(TimeScaleStates::StopGradually);
    }
}

void PlayerAttackController::EnableAim() {
    if (_weaponAnimator != nullptr) {
        _weaponAnimator->SetBool("Aim", true);
    }
    _timeScaler->Start(TimeScaleStates::SlowingInstantly);
    _vignetteChanging->Start(1.0f, _vignetteEnableSpeed);
}

void PlayerAttackController::DisableAim() {
    if (_weaponAnimator != nullptr) {
        _weaponAnimator->SetBool("Aim", false);
    }
    _timeScaler->Start(TimeScaleStates::RevertGradually);
    _vignetteChanging->Start(0.0f, _vignetteDisableSpeed);
}

platform::Routine PlayerAttackController::Combat() {
    // Subscribers hear the start before slow motion is requested and before _inCombat is set here.
    OnCombatStart.Raise();
    EnableAim();
    _inCombat = true;
    float timer = 0.0f;  // real seconds since the phase began
    while (timer < _combatDuration && _inCombat) {
        // Counting real time keeps slow motion from stretching the phase. A duration of 3 at a
        // time scale of 0.1 lasts 3 real seconds, in which the world advances about 0.3.
        timer += GetTime().RealDeltaTime();
        co_await platform::NextFrame();
    }
    DisableAim();
    OnCombatEnd.Raise();
    // The survivors are gathered after the loop, so enemies that left the group during the phase
    // are not among them.
    const std::vector<ICallCombat*> enemies = GetTargets<ICallCombat>();
    const std::vector<Hostage*> hostages = GetTargets<Hostage>();
    if (!enemies.empty()) {
        // The phase stays in combat: no new phase starts for this group, and taps still fire. A
        // level already won or lost is not fought on: a hero shot now would raise a second outcome
        // and restart the end-of-level screens.
        if (!_levelDecided) {
            ReturnFire(enemies);
        }
        co_return;
    }
    CallSavedReactions(hostages);
    _inCombat = false;
}

// The caller must pass a list that is not empty, because front() is taken without a test. Only the
// first enemy in the list fires.
void PlayerAttackController::ReturnFire(const std::vector<ICallCombat*>& enemies) {
    if (_player == nullptr) {
        return;
    }
    _player->ActivateCombatBody();
    // Called for its side effect of moving the body off a wall, and its result is dropped. It has
    // to come before CombatBodyCentre, which measures the body where it then stands.
    _player->GetBodyPlace();
    enemies.front()->CallShoot(_player->CombatBodyCentre());
}

void PlayerAttackController::CallSavedReactions(const std::vector<Hostage*>& hostages) {
    for (Hostage* hostage : hostages) {
        hostage->CallSavedReaction();
    }
}

// Each state sets the time scale and the physics step together. Both ramps advance by real time,
// since scaled time would slow them down along with the world they are changing.
platform::Routine PlayerAttackController::TimeScaler(TimeScaleStates states) {
    platform::Time& time = GetTime();
    switch (states) {
        case TimeScaleStates::SlowingInstantly:
            time.SetTimeScale(_slowedTimeScale);
            time.SetFixedDeltaTime(SlowedFixedStep);
            SetWeaponInCombat(true);
            ScaleWeaponSpeed(time.TimeScale());
            co_await platform::NextFrame();
            break;
        case TimeScaleStates::RevertGradually: {
            time.SetFixedDeltaTime(RevertedFixedStep);
            const float startScale = time.TimeScale();
            for (float progress = 0.0f; progress < 1.0f;) {
                progress += time.RealDeltaTime() / RevertSeconds;
                // Progress is the share of RevertSeconds already spent. From a start scale of 0.2,
                // a progress of 0.5 gives 0.6.
                ApplyTimeScale(platform::math::Lerp(startScale, 1.0f, progress));
                co_await platform::NextFrame();
            }
            // The weapon leaves its combat state only after the ramp has finished.
            SetWeaponInCombat(false);
            break;
        }
        case TimeScaleStates::StopGradually: {
            time.SetTimeScale(DefeatScale);
            time.SetFixedDeltaTime(SlowedFixedStep);
            SetWeaponInCombat(true);
            // Read after the scale has been set, so the fade starts from DefeatScale and not from
            // the speed the game had before defeat.
            const float startScale = time.TimeScale();
            for (float progress = 0.0f; progress < 1.0f;) {
                // FreezeRate is a rate, not a duration: a value of 2 would finish the fade in
                // about half a real second.
                progress += FreezeRate * time.RealDeltaTime();
                ApplyTimeScale(platform::math::Lerp(startScale, FrozenScale, progress));
                co_await platform::NextFrame();
            }
            break;
        }
    }
}

platform::Routine PlayerAttackController::SmoothVignetteChanging(float finalValue, float speed) {
    if (_postProcessing == nullptr) {
        co_return;
    }
    // An exponential approach in real time; it stops within the tolerance and never snaps.
    while (std::abs(_postProcessing->Weight() - finalValue) > VignetteTolerance) {
        // With a speed of 5 and frames of 0.02 s, a weight going from 0 to 1 reads 0.1 and then
        // 0.19, each step closing a tenth of what remains.
        _postProcessing->SetWeight(
            platform::math::Lerp(_postProcessing->Weight(), finalValue, speed * GetTime().RealDeltaTime()));
        co_await platform::NextFrame();
    }
}

// Passes the same scale to the world and the weapon animator, so that the two stay in step on each
// frame of a ramp.
void PlayerAttackController::ApplyTimeScale(float scale) {
    GetTime().SetTimeScale(scale);
    ScaleWeaponSpeed(scale);
}

void PlayerAttackController::ScaleWeaponSpeed(float scale) {
    if (_weaponAnimator != nullptr) {
        _weaponAnimator->SetSpeedScale(scale);
    }
}

void PlayerAttackController::SetWeaponInCombat(bool value) {
    if (_weaponAnimator != nullptr) {
        _weaponAnimator->SetInCombat(value);
    }
}

}  // namespace game
