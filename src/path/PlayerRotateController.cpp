/*
 * Chooses one source for the hero's view each frame and eases the rotation toward it. Rotate asks
 * in falling priority: a due fight, the segment's look window, then the base option. The first to
 * claim the frame shuts out the rest, even when it turns nothing. Wall roll takes a second path
 * through SelectWallSideAndTilt, which writes to the same transform and so blends onto whatever
 * rotation it finds there.
 */
#include "path/PlayerRotateController.h"

#include "combat/PlayerAttackController.h"
#include "path/PlayerMovementController.h"
#include "path/Waypoint.h"
#include "platform/core/Time.h"

namespace game {

void PlayerRotateController::Reflect(platform::TypeBuilder<PlayerRotateController>& type) {
    type.Field("_movementController", &PlayerRotateController::_movementController)
        .Field("_attackController", &PlayerRotateController::_attackController);
}

void PlayerRotateController::Rotate(const Waypoint& waypoint, float distancePercentage) {
    if (FightIfDue(waypoint, distancePercentage) || LookInWindow(waypoint, distancePercentage)) {
        return;
    }
    LookByBaseOption(waypoint);
}

bool PlayerRotateController::FightIfDue(const Waypoint& waypoint, float distancePercentage) {
    // The share still to run counts down from 1, so a threshold of 0.4 lets the fight begin once
    // more than 60 percent of the segment is behind the hero.
    if (_attackController == nullptr || !_attackController->HaveEnemies() ||
        distancePercentage >= waypoint.AttackThreshold()) {
        return false;
    }
    // A running phase sets InCombat, so each phase is started once.
    if (!_attackController->InCombat()) {
        // A null process starts nothing, and the next due frame asks again while InCombat stays
        // false.
        if (CustomCoroutine<>* combat = _attackController->CombatProcess()) {
            combat->Start();
        }
    }
    if (const platform::SceneObject* lookPoint = waypoint.CombatLookPoint()) {
        // Real time: the turn toward the fight keeps its pace in slow motion.
        TurnToward(GetFinalRotation(lookPoint->GetTransform().Position()), CombatTurnRate,
                   GetTime().RealDeltaTime());
    }
    // True even without a look point: the fight then holds the view still instead of letting the
    // look window or the base option turn it.
    return true;
}

bool PlayerRotateController::LookInWindow(const Waypoint& waypoint, float distancePercentage) {
    // Both ends belong to the window: a start of 0.8 and a stop of 0.3 cover shares from 0.8 down
    // to 0.3. With the start below the stop, no share would fit.
    if (waypoint.AddLookOption() == ExtraLookOption::None ||
        distancePercentage < waypoint.StopRotationThreshold() ||
        distancePercentage > waypoint.StartRotationThreshold()) {
        return false;
    }
    const platform::SceneObject* lookPoint = nullptr;
    if (waypoint.AddLookOption() == ExtraLookOption::SpecialPoint) {
        // Both links are tested because the route may end at this waypoint or at the next one.
        lookPoint = waypoint.SpecialLookPoint();
    } else if (waypoint.NextWaypoint() != nullptr && waypoint.NextWaypoint()->NextWaypoint() != nullptr) {
        lookPoint = &waypoint.NextWaypoint()->NextWaypoint()->Object();
    }
    // Without its look point the window holds the view still rather than falling back.
    if (lookPoint != nullptr) {
        TurnToward(GetFinalRotation(lookPoint->GetTransform().Position()), LookWindowTurnRate);
    }
    return true;
}

void PlayerRotateController::LookByBaseOption(const Waypoint& waypoint) {
    switch (waypoint.DefaultLookOption()) {
        case BaseLookOption::Forward:
            if (_movementController != nullptr) {
                TurnToward(platform::math::LookRotation(_movementController->MovementDirection()),
                           BaseTurnRate);
            }
            break;
        case BaseLookOption::NextPoint:
            if (waypoint.NextWaypoint() != nullptr) {
                TurnToward(GetFinalRotation(waypoint.NextWaypoint()->Position()), BaseTurnRate);
            }
            break;
        case BaseLookOption::None:
            break;
    }
}

void PlayerRotateController::SelectWallSideAndTilt(const Waypoint& waypoint, float generalDistPercentage) {
    const Waypoint* chosen = &waypoint;
    if (waypoint.Trajectory() == TrajectoryType::JumpCurve) {
        // The jump's own surface means nothing in the air; near the landing the next segment's does.
        if (generalDistPercentage >= LandingTiltWindow) {
            return;
        }
        chosen = waypoint.NextWaypoint();
    }
    if (chosen != nullptr && chosen->Surface() != InteractableSurface::Floor) {
        Tilt(*chosen);
    }
}

platform::Quat PlayerRotateController::GetFinalRotation(platform::Vec3 lookTarget) const {
    const platform::Vec3 direction = lookTarget - GetTransform().Position();
    // Coinciding points give no direction, so the current rotation is returned and the turn toward
    // it changes nothing.
    if (direction == platform::Vec3(0.0f)) {
        return GetTransform().Rotation();
    }
    return platform::math::LookRotation(direction);
}

void PlayerRotateController::TurnToward(const platform::Quat& target, float rate) {
    TurnToward(target, rate, GetTime().DeltaTime());
}

void PlayerRotateController::TurnToward(const platform::Quat& target, float rate, float seconds) {
    platform::Transform& hero = GetTransform();
    // At rate 5 and a 0.02 s frame the share is 0.1, so 50 degrees remaining become 45; the turn
    // slows as it closes in.
    hero.SetRotation(platform::math::Slerp(hero.Rotation(), target, rate * seconds));
}

void PlayerRotateController::Tilt(const Waypoint& wp) {
    platform::Transform& hero = GetTransform();
    // Starting from the current angles and replacing only z leaves the heading and pitch where the
    // turns put them.
    platform::Vec3 angles = hero.LocalEulerAngles();
    switch (wp.Surface()) {
        case InteractableSurface::WallRight:
            angles.z = WallRoll;
            break;
        case InteractableSurface::WallLeft:
            angles.z = -WallRoll;
            break;
        case InteractableSurface::Floor:
            angles.z = 0.0f;
            break;
    }
    // With a 0.02 s frame the share is 0.04, so a level view gains about 1 of the 25 degrees in
    // its first frame.
    hero.SetLocalRotation(platform::math::Slerp(hero.LocalRotation(), platform::math::FromEuler(angles),
                                                TiltRate * GetTime().DeltaTime()));
}

}  // namespace game
