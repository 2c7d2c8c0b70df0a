/*
 * Keeps two animator floats, "Speed" and "SpeedUnscaled", in step with a stored default speed and
 * the time scale. Locomotion sets the default, and SetSpeedScale derives both floats from it.
 */
#include "combat/WeaponAnimatorController.h"

#include <algorithm>

#include "platform/anim/AnimationController.h"

namespace game {

void WeaponAnimatorController::Reflect(platform::TypeBuilder<WeaponAnimatorController>& type) {
    type.Field("_animator", &WeaponAnimatorController::_animator)
        .Property("InCombat", &WeaponAnimatorController::InCombat)
        .Property("DefaultAnimSpeed", &WeaponAnimatorController::DefaultAnimSpeed);
}

void WeaponAnimatorController::OnStart() {
    if (_animator != nullptr) {
        // Replaces whatever SetDefaultSpeed stored before start with the animator's own value.
        _defaultAnimSpeed = _animator->GetFloat("Speed");
    }
}

void WeaponAnimatorController::SetDefaultSpeed(float speed) {
    _defaultAnimSpeed = speed;
    // In combat the new default waits for the next SetSpeedScale call; writing it now would undo
    // the slowed pace.
    if (!_inCombat) {
        SetSpeeds(speed, speed);
    }
}

void WeaponAnimatorController::SetSpeedScale(float scale) {
    // Twice the scaled pace, never faster than the default: from a time scale of 0.5 up the
    // unscaled states play at the default speed.
    const float unscaled =
        std::clamp(_defaultAnimSpeed * scale * 2.0f, 0.0f, std::max(_defaultAnimSpeed, 0.0f));
    // With a default of 1.5, a scale of 0.2 gives 0.3 and 0.6, while a scale of 1 gives 1.5 for
    // both.
    SetSpeeds(_defaultAnimSpeed * scale, unscaled);
}

void WeaponAnimatorController::SetBool(const std::string& name, bool value) {
    if (_animator != nullptr) {
        _animator->SetBool(name, value);
    }
}

void WeaponAnimatorController::SetTrigger(const std::string& name) {
    if (_animator != nullptr) {
        _animator->SetTrigger(name);
    }
}

void WeaponAnimatorController::SetSpeeds(float speed, float unscaledSpeed) {
    if (_animator == nullptr) {
        return;
    }
    _animator->SetFloat("Speed", speed);
    _animator->SetFloat("SpeedUnscaled", unscaledSpeed);
}

}  // namespace game
