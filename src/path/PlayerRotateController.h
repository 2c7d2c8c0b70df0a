#pragma once

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Math.h"

namespace game {

class PlayerAttackController;
class PlayerMovementController;
class Waypoint;

// Turns the hero, and the first-person view it carries, while it travels: along the motion, at the
// next waypoint, inside a segment's look window at the waypoint after next or at a special point.
// On wall segments it rolls the view toward the wall. Every turn closes a share (rate × delta) of the
// remaining angle per frame toward a rotation without roll; the roll of a wall is undone only by
// those turns once the hero is back on the floor.
class PlayerRotateController : public platform::Behaviour {
public:
    // Shares of the remaining angle closed per second of scaled time.
    static constexpr float BaseTurnRate = 5.0f;
    static constexpr float LookWindowTurnRate = 2.0f;
    // Share of the remaining angle closed per second of real time while fighting.
    static constexpr float CombatTurnRate = 10.0f;
    static constexpr float TiltRate = 2.0f;
    // Degrees of roll on a right wall; a left wall rolls the other way.
    static constexpr float WallRoll = 25.0f;
    // Fraction of a jump still to run below which the view rolls toward the landing segment's wall.
    static constexpr float LandingTiltWindow = 0.3f;

    static void Reflect(platform::TypeBuilder<PlayerRotateController>& type);

    // distancePercentage: fraction of the waypoint's segment still to run, 1 at the waypoint, 0 at the next.
    void Rotate(const Waypoint& waypoint, float distancePercentage);
    void SelectWallSideAndTilt(const Waypoint& waypoint, float generalDistPercentage);

private:
    // Whether the fight decided this frame: enemies remain and less than the attack threshold of the
    // segment is left. Starts the combat phase unless one is running, and turns toward the fight.
    bool FightIfDue(const Waypoint& waypoint, float distancePercentage);
    // Whether the look window's option decided this frame (turning or deliberately holding still).
    bool LookInWindow(const Waypoint& waypoint, float distancePercentage);
    void LookByBaseOption(const Waypoint& waypoint);
    // The rotation looking from the hero at lookTarget (world), or the current one when they coincide.
    platform::Quat GetFinalRotation(platform::Vec3 lookTarget) const;
    // Closes rate × seconds (clamped to 1) of the remaining angle; scaled seconds unless given.
    void TurnToward(const platform::Quat& target, float rate);
    void TurnToward(const platform::Quat& target, float rate, float seconds);
    void Tilt(const Waypoint& wp);

    PlayerMovementController* _movementController = nullptr;
    PlayerAttackController* _attackController = nullptr;
};

}  // namespace game
