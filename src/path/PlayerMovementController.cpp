/*
 * Moves the hero's transform along path points and mirrors that motion in two animation
 * controllers, the body's and the weapon's, either of which may be absent. CalculateSpeed stores
 * the speed that later Move calls spend, so it has to run when a step begins; until then the speed
 * is 0 and Move leaves the hero in place. Animation flags are set once for a segment and the jump
 * flag is corrected near its end.
 */
#include "path/PlayerMovementController.h"

#include <glm/geometric.hpp>

#include "combat/WeaponAnimatorController.h"
#include "flow/EventsManager.h"
#include "path/MoveAndAnimSpeedRatio.h"
#include "path/Waypoint.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Time.h"

namespace game {

void PlayerMovementController::Reflect(platform::TypeBuilder<PlayerMovementController>& type) {
    type.Field("_playerAnimator", &PlayerMovementController::_playerAnimator)
        .Field("_speedAnimRatio", &PlayerMovementController::_speedAnimRatio)
        .Field("_weaponAnimator", &PlayerMovementController::_weaponAnimator)
        .Field("_defaultSpeed", &PlayerMovementController::_defaultSpeed,
               platform::NumberRange::Between(0.0, 1000.0))  // world units per second
        .Property("CurrentSpeed", &PlayerMovementController::CurrentSpeed)
        .Property("MovementDirection", &PlayerMovementController::MovementDirection);
}

void PlayerMovementController::OnStart() {
    if (EventsManager::Instance != nullptr) {
        _defeat = EventsManager::Instance->OnDefeat.Subscribe(
            this, &PlayerMovementController::DisableMoveAnimations);
    }
}

void PlayerMovementController::OnDestroyed() {
    // The subscription is bound to this object, so it is cut before the object goes away.
    _defeat.Disconnect();
}

void PlayerMovementController::Move(platform::Vec3 targetPosition) {
    platform::Transform& hero = GetTransform();
    // At speed 6 and a delta of 0.02 s the hero covers 0.12 units, or less when the target is
    // nearer than that.
    const platform::Vec3 position =
        platform::math::MoveTowards(hero.Position(), targetPosition, _currentSpeed * GetTime().DeltaTime());
    hero.SetPosition(position);
    _movementDirection = targetPosition - position;
    // On arrival nothing is left between hero and target, and a zero vector gives no direction to
    // look along, so the hero's own forward stands in.
    if (_movementDirection == platform::Vec3(0.0f)) {
        _movementDirection = hero.Forward();
    }
}

void PlayerMovementController::CalculateSpeed(const Waypoint& waypoint, int subpointIndex) {
    float speed = _defaultSpeed;
    if (waypoint.Trajectory() == TrajectoryType::JumpCurve) {
        // Each jump step, the last straight one to the landing point included, takes exactly one
        // sample time of scaled time, which replays the ballistic timing of the arc.
        const auto& path = waypoint.PathToNext();
        // subpointIndex must lie between 0 and the path's size minus 2, because the point after it
        // is read as well.
        const auto index = static_cast<std::size_t>(subpointIndex);
        // Points 0.5 units apart with a time step of 0.05 s give 10 units per second.
        speed =
            glm::distance(path[index + 1].Position(), path[index].Position()) / waypoint.TrajectoryTimeStep();
    } else if (waypoint.Surface() == InteractableSurface::WallRight ||
               waypoint.Surface() == InteractableSurface::WallLeft) {
        // A default speed of 10 becomes 16 on either wall.
        speed *= WallSpeedFactor;
    }
    // Stored ahead of the ratio check, so the hero moves at the right speed even without an
    // animation ratio.
    _currentSpeed = speed;
    if (_speedAnimRatio == nullptr) {
        return;
    }
    if (_playerAnimator != nullptr) {
        _playerAnimator->SetFloat("Speed", _speedAnimRatio->AnimationSpeed(speed));
    }
    if (_weaponAnimator != nullptr) {
        _weaponAnimator->SetDefaultSpeed(_speedAnimRatio->AnimationSpeed(speed));
    }
}

void PlayerMovementController::SetMovementAnimations(const Waypoint& waypoint) {
    SetAnimationBool("Move", false);
    SetAnimationBool("Jump", false);
    SetAnimationBool("Wall Move", false);
    if (waypoint.Trajectory() == TrajectoryType::JumpCurve) {
        SetAnimationBool("Jump", true);
    } else if (waypoint.Surface() == InteractableSurface::Floor) {
        SetAnimationBool("Move", true);
    } else {
        SetAnimationBool("Wall Move", true);
    }
}

void PlayerMovementController::SetJumpAnims(const Waypoint& waypoint, float generalDistPercentage) {
    if (generalDistPercentage >= JumpAnimationWindow) {
        return;
    }
    const Waypoint* next = waypoint.NextWaypoint();
    // The next segment is checked first, so between two jumps in a row the flag stays on; it is
    // cleared only when a jump leads to something else or to the end of the route.
    if (next != nullptr && next->Trajectory() == TrajectoryType::JumpCurve) {
        SetAnimationBool("Jump", true);
    } else if (waypoint.Trajectory() == TrajectoryType::JumpCurve) {
        SetAnimationBool("Jump", false);
    }
}

void PlayerMovementController::StopAnimMovement() {
    SetAnimationBool("Move", false);
}

void PlayerMovementController::DisableMoveAnimations(float /*delay*/) {
    if (_playerAnimator != nullptr) {
        _playerAnimator->SetEnabled(false);
    }
}

void PlayerMovementController::SetAnimationBool(const std::string& name, bool value) {
    if (_playerAnimator != nullptr) {
        _playerAnimator->SetBool(name, value);
    }
    if (_weaponAnimator != nullptr) {
        _weaponAnimator->SetBool(name, value);
    }
}

}  // namespace game
