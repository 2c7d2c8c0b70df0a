#include "characters/EnemyCombat.h"

#include "characters/CharacterCustomizer.h"
#include "platform/anim/AnimationController.h"
#include "platform/data/NumberRange.h"
#include "platform/engine/Engine.h"
#include "weapons/FiringSystem.h"

namespace game {

namespace {

// The lower spine turns this far about its own vertical axis while aiming, degrees.
constexpr float SpineTurn = 10.0f;

// An Euler angle read in [0, 360) as a signed angle in (-180, 180].
float Signed(float degrees) {
    return degrees > 180.0f ? degrees - 360.0f : degrees;
}

}  // namespace

void EnemyCombat::Reflect(platform::TypeBuilder<EnemyCombat>& type) {
    type.Field("_animator", &EnemyCombat::_animator)
        .Field("_spine2", &EnemyCombat::_spine2)
        .Field("_spine", &EnemyCombat::_spine)
        .Field("_attentionRotationSpeed", &EnemyCombat::_attentionRotationSpeed,
               platform::NumberRange::Between(0.0, 1e6))
        .Field("_firefightRotationSpeed", &EnemyCombat::_firefightRotationSpeed,
               platform::NumberRange::Between(0.0, 1e6))
        .Property("IsAiming", &EnemyCombat::IsAiming)
        .Property("AlreadyShooted", &EnemyCombat::AlreadyShooted);
}

void EnemyCombat::OnStart() {
    if (const auto* customizer = Object().GetComponent<CharacterCustomizer>()) {
        _firingSystem = customizer->FiringSystem;
    }
}

void EnemyCombat::OnLateFrame() {
    if (_target == nullptr) {
        return;
    }
    TurnTowardTarget();
    if (_isAiming) {
        BendSpine();
    }
}

void EnemyCombat::SetTargetTransform(platform::SceneObject* target) {
    _target = target;
    _currentRotationSpeed = _attentionRotationSpeed;
}

void EnemyCombat::StartAim() {
    _currentRotationSpeed = _firefightRotationSpeed;
    if (_animator != nullptr) {
        _animator->SetBool("Aim", true);
    }
    _isAiming = true;
}

void EnemyCombat::Shoot(platform::Vec3 targetPos) {
    if (_alreadyShooted) {
        return;
    }
    _alreadyShooted = true;
    if (_animator != nullptr) {
        _animator->SetTrigger("Shoot");
    }
    if (_firingSystem != nullptr) {
        _firingSystem->Fire(platform::math::SafeNormalize(targetPos - ShotOrigin()));
    }
}

// The bullet leaves the muzzle, so the shot is aimed from there: aimed from the enemy's feet it
// would fly parallel to the line of sight, off by the muzzle's height and reach, and pass over or
// beside a near target.
platform::Vec3 EnemyCombat::ShotOrigin() const {
    platform::SceneObject* launcher = _firingSystem != nullptr ? _firingSystem->Launcher() : nullptr;
    return launcher != nullptr ? launcher->GetTransform().Position() : GetTransform().Position();
}

void EnemyCombat::StopTurning() {
    _target = nullptr;
    _currentRotationSpeed = _attentionRotationSpeed;
}

// Turns about the vertical axis only: the flat direction has no height. A target straight above or
// below gives no direction to turn to, and the enemy keeps its heading.
void EnemyCombat::TurnTowardTarget() {
    platform::Transform& transform = GetTransform();
    const platform::Vec3 toTarget = _target->GetTransform().Position() - transform.Position();
    const platform::Vec3 flat{toTarget.x, 0.0f, toTarget.z};
    if (platform::math::SafeNormalize(flat) == platform::Vec3{}) {
        return;
    }
    const float step = _currentRotationSpeed * GetTime().DeltaTime();
    const platform::Vec3 forward = platform::math::Slerp(transform.Forward(), flat, step);
    transform.SetRotation(platform::math::LookRotation(forward));
}

void EnemyCombat::BendSpine() {
    if (_spine != nullptr) {
        platform::Transform& spine = _spine->GetTransform();
        spine.SetLocalEulerAngles(spine.LocalEulerAngles() - platform::Vec3{0.0f, SpineTurn, 0.0f});
    }
    if (_spine2 == nullptr) {
        return;
    }
    platform::Transform& spine2 = _spine2->GetTransform();
    const platform::Vec3 awayFromTarget =
        platform::math::SafeNormalize(GetTransform().Position() - _target->GetTransform().Position());
    const platform::Vec3 local = spine2.InverseTransformDirection(awayFromTarget);
    const float pitch = Signed(platform::math::ToEuler(platform::math::LookRotation(local)).x);
    const platform::Quat offset = platform::math::FromEuler({local.z * pitch, 0.0f, -(local.x * pitch)});
    spine2.SetLocalEulerAngles(spine2.LocalEulerAngles() + platform::math::ToEuler(offset));
}

}  // namespace game
