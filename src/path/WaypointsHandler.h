#pragma once

#include <memory>
#include <vector>

#include "flow/CustomCoroutine.h"
#include "path/Subpoint.h"
#include "platform/core/Behaviour.h"
#include "platform/core/EventConnection.h"
#include "platform/data/TypeRegistry.h"
#include "platform/math/Math.h"

namespace game {

class PlayerAttackController;
class PlayerMovementController;
class PlayerRotateController;
class Waypoint;

// Moves the hero along the route, from the start waypoint through every segment's computed path to
// the last waypoint, then announces victory once. It waits for the start-moving event, walks one
// segment per run of `Moving`, driving the locomotion and the view rotation every frame, and stops
// for good on defeat. It never stops for combat: the hero's motion uses scaled time, so slow motion
// slows it. Sits on the hero's root object, the one the locomotion moves: progress is measured by
// that object's position.
class WaypointsHandler : public platform::Behaviour {
public:
    // Real seconds between the arrival and the end-of-level sequence.
    static constexpr float VictoryDelay = 2.4f;

    static void Reflect(platform::TypeBuilder<WaypointsHandler>& type);

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroyed() override;

    bool EnableMovement() const { return _enableMovement; }
    void SetEnableMovement(bool value) { _enableMovement = value; }
    Waypoint* CurrentWaypoint() const { return _currentWaypoint; }

    // OnDefeat's callback; the delay (real seconds before the end-of-level sequence) does not matter here.
    void DisableMovement(float delay);

    // World units along the path: the sum of its steps, 0 for fewer than two points.
    static float GetDistance(const std::vector<Subpoint>& subpoints);
    // World units still to run from the hero, who heads for point currentIndex + 1.
    float GetDistance(const std::vector<Subpoint>& subpoints, std::size_t currentIndex) const;
    // Fraction of the step from startPosition to finalPosition still to run; 0 for a step of no length.
    float GetDistancePercentage(platform::Vec3 startPosition, platform::Vec3 finalPosition) const;

    // One segment: from the current waypoint to its next one.
    platform::Routine Moving();

private:
    platform::Vec3 HeroPosition() const { return GetTransform().Position(); }
    void BeginSegment(Waypoint& waypoint);
    // Locomotion and view rotation of one frame of a step toward target.
    void TravelFrame(Waypoint& waypoint, platform::Vec3 target, float generalDistPercentage);

    bool _enableMovement = false;
    PlayerMovementController* _movementController = nullptr;
    PlayerRotateController* _rotateController = nullptr;
    PlayerAttackController* _attackController = nullptr;
    Waypoint* _startWaypoint = nullptr;
    Waypoint* _currentWaypoint = nullptr;
    std::vector<Subpoint> _segmentPath;  // the points of the segment being run
    std::unique_ptr<CustomCoroutine<>> _movingProcess;
    bool _endgame = false;
    platform::EventConnection _startMoving;
    platform::EventConnection _defeat;
};

}  // namespace game
