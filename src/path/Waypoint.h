#pragma once

#include <cstdint>
#include <vector>

#include "path/PathTypes.h"
#include "path/Subpoint.h"
#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Math.h"

namespace platform {
class ParticleEffect;
}

namespace game {

class Target;

// One point of a level's route. Everything about the segment that begins here is configured here: its
// shape (straight, a Bézier curve or a ballistic jump), the surface the hero runs on, where the hero
// looks, the targets fought along it and the confetti burst when the hero sets off. At start the
// waypoint computes its path to the next waypoint once; moving waypoints later does not change it.
class Waypoint : public platform::Behaviour {
public:
    static void Reflect(platform::TypeBuilder<Waypoint>& type);

    void OnStart() override;

    // Rebuilds the path to the next waypoint; without a next waypoint the path is left as it is.
    void CalculateTrajectory();
    void LaunchConfetti();
    void SetPreviousWaypoint(Waypoint* waypoint) { _previousWaypoint = waypoint; }
    // Change tests against the last position seen; each stores the position it reports as changed.
    bool PositionWasChanged();
    bool NextPositionWasChanged();
    // Whether a ballistic arc joins this waypoint to the next at the clamped launch angle; a jump
    // without one goes straight to the next waypoint.
    bool HasJumpArc() const;

    platform::Vec3 Position() const;
    Waypoint* NextWaypoint() const { return _nextWaypoint; }
    Waypoint* PreviousWaypoint() const { return _previousWaypoint; }
    const std::vector<Subpoint>& PathToNext() const { return _pathToNext; }
    // The live group of this segment's targets, shared with each of them and the attack controller.
    std::vector<Target*>& Targets() { return _enemies; }
    const std::vector<Target*>& Targets() const { return _enemies; }
    const std::vector<platform::ParticleEffect*>& Confetti() const { return _confetti; }
    float StartRotationThreshold() const { return _startRotationThreshold; }
    float StopRotationThreshold() const { return _stopRotationThreshold; }
    float AttackThreshold() const { return _attackThreshold; }
    float JumpVelocity() const { return _jumpVelocity; }
    float JumpAngle() const { return _jumpAngle; }
    float TrajectoryTimeStep() const { return _trajectoryTimeStep; }
    TrajectoryType Trajectory() const { return _trajectory; }
    InteractableSurface Surface() const { return _surface; }
    BaseLookOption DefaultLookOption() const { return _baseLookOption; }
    ExtraLookOption AddLookOption() const { return _extraLookOption; }
    platform::SceneObject* SpecialLookPoint() const { return _specialLookPoint; }
    platform::SceneObject* CombatLookPoint() const { return _combatLookPoint; }

private:
    // The launch of a jump: the clamped elevation (degrees) and the speed (world units per second),
    // 0 when no arc reaches the next waypoint.
    struct JumpLaunch {
        float angle = 0.0f;
        float speed = 0.0f;
    };

    JumpLaunch Launch() const;
    void DirectPath();
    void BezierPath();
    void JumpPath();
    // The polygon of this waypoint, evenly spaced points of the reserve on the straight line, and the
    // next waypoint; a control point is skipped when no hidden reserve object is left.
    void RebuildBezierPolygon();
    bool HasUsableBezierPolygon() const;
    void ClearBezierInfo();
    // Strictly inside (rangeValue - range, rangeValue + range).
    bool EquateWithRange(float comparedValue, float rangeValue, float range) const;
    platform::Vec3 JumpGravity() const;

    Waypoint* _nextWaypoint = nullptr;
    TrajectoryType _trajectory = TrajectoryType::Direct;
    InteractableSurface _surface = InteractableSurface::Floor;
    std::int32_t _bezierPointsCount = 2;
    std::int32_t _bezierSegmentsCount = 30;
    float _jumpAngle = 0.0f;           // degrees of launch elevation; replaced by the clamped angle
    float _trajectoryTimeStep = 0.1f;  // seconds between two jump samples, and per step of the jump
    BaseLookOption _baseLookOption = BaseLookOption::Forward;
    ExtraLookOption _extraLookOption = ExtraLookOption::None;
    platform::SceneObject* _specialLookPoint = nullptr;
    platform::SceneObject* _combatLookPoint = nullptr;
    // Fractions of the segment still to run, 0..1.
    float _startRotationThreshold = 0.5f;
    float _stopRotationThreshold = 0.0f;
    float _attackThreshold = 0.5f;
    std::vector<Target*> _enemies;
    std::vector<platform::ParticleEffect*> _confetti;
    std::vector<platform::SceneObject*> _bezierPointsPool;
    std::vector<platform::SceneObject*> _bezierPoints;
    std::vector<Subpoint> _pathToNext;
    float _jumpVelocity = 0.0f;  // world units per second; 0 for a path that is not a jump
    Waypoint* _previousWaypoint = nullptr;
    platform::Vec3 _previousPosition{0.0f};
    platform::Vec3 _previousNextPosition{0.0f};
};

}  // namespace game
