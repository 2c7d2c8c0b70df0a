#pragma once

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Math.h"

namespace platform {
class AnimationController;
}

namespace game {

class FiringSystem;

// Turns an enemy toward what it attends to, bends its spine toward it while aiming, and fires its
// one shot. The turning and bending run late in the frame, after the animation pass has posed the
// body, so they override the animated spine every frame.
class EnemyCombat : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<EnemyCombat>& type);

    // Takes the firing system of the weapon the customizer on this object chose.
    void OnStart() override;
    void OnLateFrame() override;

    void SetTargetTransform(platform::SceneObject* target);
    void StartAim();
    // Fires at most once in the enemy's life, from the weapon's muzzle toward a world point.
    void Shoot(platform::Vec3 targetPos);
    // A dead enemy turns no more.
    void StopTurning();

    platform::SceneObject* CurrentTarget() const { return _target; }
    bool IsAiming() const { return _isAiming; }
    bool AlreadyShooted() const { return _alreadyShooted; }

private:
    void TurnTowardTarget();
    void BendSpine();
    // The muzzle of the chosen weapon; the enemy's own position when the weapon has none.
    platform::Vec3 ShotOrigin() const;

    platform::AnimationController* _animator = nullptr;
    platform::SceneObject* _spine2 = nullptr;
    platform::SceneObject* _spine = nullptr;
    float _attentionRotationSpeed = 0.0f;  // fraction of the turn closed per second of scaled time
    float _firefightRotationSpeed = 0.0f;  // the same, while aiming
    FiringSystem* _firingSystem = nullptr;
    platform::SceneObject* _target = nullptr;
    float _currentRotationSpeed = 0.0f;
    bool _alreadyShooted = false;
    bool _isAiming = false;
};

}  // namespace game
