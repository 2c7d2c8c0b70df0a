#pragma once

#include <string>

#include "platform/core/Behaviour.h"
#include "platform/core/EventConnection.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Math.h"

namespace platform {
class AnimationController;
}

namespace game {

class MoveAndAnimSpeedRatio;
class WeaponAnimatorController;
class Waypoint;

// Carries out the traversal's orders on the hero's root object: moves it toward the next path point
// at the speed of the current step, picks that speed for each step, and keeps the hero body's run,
// wall-run and jump animations in step with the motion. Motion uses scaled time, so slow motion
// slows the hero. On defeat the body's animation controller is switched off.
class PlayerMovementController : public platform::Behaviour {
public:
    // Run speeds on a wall are this many times the floor speed.
    static constexpr float WallSpeedFactor = 1.6f;
    // Fraction of a segment still to run below which the take-off or the landing animation begins.
    static constexpr float JumpAnimationWindow = 0.1f;

    static void Reflect(platform::TypeBuilder<PlayerMovementController>& type);

    void OnStart() override;
    void OnDestroyed() override;

    // Every frame of a step: toward targetPosition (world) by at most the current speed × scaled delta.
    void Move(platform::Vec3 targetPosition);
    // At the beginning of the step from point subpointIndex to the next one of the waypoint's path.
    void CalculateSpeed(const Waypoint& waypoint, int subpointIndex);
    // At the beginning of a segment: exactly one of "Move", "Wall Move" and "Jump" is left on.
    void SetMovementAnimations(const Waypoint& waypoint);
    // generalDistPercentage: fraction of the waypoint's segment still to run, 1 … 0.
    void SetJumpAnims(const Waypoint& waypoint, float generalDistPercentage);
    void StopAnimMovement();
    // OnDefeat's callback; the delay (real seconds before the end-of-level sequence) does not matter here.
    void DisableMoveAnimations(float delay);

    float CurrentSpeed() const { return _currentSpeed; }  // world units per second
    // From the hero toward the point it heads for, after the last move; never zero once it moved.
    platform::Vec3 MovementDirection() const { return _movementDirection; }

private:
    void SetAnimationBool(const std::string& name, bool value);

    platform::AnimationController* _playerAnimator = nullptr;
    MoveAndAnimSpeedRatio* _speedAnimRatio = nullptr;
    // The first-person weapon's animation, kept in step with the body's.
    WeaponAnimatorController* _weaponAnimator = nullptr;
    float _defaultSpeed = 0.0f;  // world units per second on the floor
    float _currentSpeed = 0.0f;  // world units per second of the current step
    platform::Vec3 _movementDirection{0.0f};
    platform::EventConnection _defeat;
};

}  // namespace game
