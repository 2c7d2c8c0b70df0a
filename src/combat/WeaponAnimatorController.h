#pragma once

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"

namespace platform {
class AnimationController;
}

namespace game {

// The one way into the first-person weapon's animation: aiming, moving, jumping and firing go
// through here, and the animation's pace follows the locomotion speed and the global time scale.
// "Speed" drives the states that slow with the world; "SpeedUnscaled" those that keep up to twice
// that pace in slow motion.
class WeaponAnimatorController : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<WeaponAnimatorController>& type);

    // While true, locomotion speed changes are stored but not applied to the animation.
    bool InCombat() const { return _inCombat; }
    void SetInCombat(bool value) { _inCombat = value; }
    float DefaultAnimSpeed() const { return _defaultAnimSpeed; }

    // speed: the animation speed that matches the hero's locomotion speed (1 plays clips as authored).
    void SetDefaultSpeed(float speed);
    // scale: the global time scale the animation keeps pace with (0 holds it, 1 is normal time).
    void SetSpeedScale(float scale);
    void SetBool(const std::string& name, bool value);
    void SetTrigger(const std::string& name);

    void OnStart() override;

private:
    void SetSpeeds(float speed, float unscaledSpeed);

    bool _inCombat = false;
    platform::AnimationController* _animator = nullptr;
    float _defaultAnimSpeed = 0.0f;
};

}  // namespace game
