#include "path/WaypointsHandler.h"

#include <glm/geometric.hpp>

#include "combat/PlayerAttackController.h"
#include "flow/EventsManager.h"
#include "path/PlayerMovementController.h"
#include "path/PlayerRotateController.h"
#include "path/Waypoint.h"

namespace game {

void WaypointsHandler::Reflect(platform::TypeBuilder<WaypointsHandler>& type) {
    type.Field("_movementController", &WaypointsHandler::_movementController)
        .Field("_rotateController", &WaypointsHandler::_rotateController)
        .Field("_attackController", &WaypointsHandler::_attackController)
        .Field("_startWaypoint", &WaypointsHandler::_startWaypoint)
        .Property("EnableMovement", &WaypointsHandler::EnableMovement)
        .Property("CurrentWaypoint", &WaypointsHandler::CurrentWaypoint);
}

void WaypointsHandler::OnCreate() {
    _movingProcess = std::make_unique<CustomCoroutine<>>(*this, &WaypointsHandler::Moving, "Moving");
    // Without a special look point the hero keeps its authored facing: the start waypoint's path,
    // the other source of a direction, is computed only when the waypoints start, after this.
    if (_startWaypoint != nullptr && _startWaypoint->SpecialLookPoint() != nullptr) {
        GetTransform().LookAt(_startWaypoint->SpecialLookPoint()->GetTransform().Position());
    }
}

void WaypointsHandler::OnStart() {
    if (EventsManager::Instance != nullptr) {
        _startMoving = EventsManager::Instance->OnStartMoving.Subscribe([this] { _enableMovement = true; });
        _defeat = EventsManager::Instance->OnDefeat.Subscribe(this, &WaypointsHandler::DisableMovement);
    }
    if (_startWaypoint != nullptr) {
        GetTransform().SetPosition(_startWaypoint->Position());
    }
    _currentWaypoint = _startWaypoint;
}

void WaypointsHandler::OnFrame() {
    if (!_enableMovement || _currentWaypoint == nullptr) {
        return;
    }
    if (_currentWaypoint->NextWaypoint() == nullptr) {
        if (!_endgame) {
            _endgame = true;
            if (EventsManager::Instance != nullptr) {
                EventsManager::Instance->EnableVictory(VictoryDelay);
            }
        }
        return;
    }
    if (!_movingProcess->IsProcessing()) {
        _movingProcess->Start();
    }
}

void WaypointsHandler::OnDestroyed() {
    _startMoving.Disconnect();
    _defeat.Disconnect();
}

void WaypointsHandler::DisableMovement(float /*delay*/) {
    _enableMovement = false;
    _movingProcess->Stop();
}

float WaypointsHandler::GetDistance(const std::vector<Subpoint>& subpoints) {
    float distance = 0.0f;
    for (std::size_t i = 1; i < subpoints.size(); ++i) {
        distance += glm::distance(subpoints[i - 1].Position(), subpoints[i].Position());
    }
    return distance;
}

float WaypointsHandler::GetDistance(const std::vector<Subpoint>& subpoints, std::size_t currentIndex) const {
    if (currentIndex + 1 >= subpoints.size()) {
        return 0.0f;
    }
    float distance = glm::distance(HeroPosition(), subpoints[currentIndex + 1].Position());
    for (std::size_t i = currentIndex + 2; i < subpoints.size(); ++i) {
        distance += glm::distance(subpoints[i - 1].Position(), subpoints[i].Position());
    }
    return distance;
}

float WaypointsHandler::GetDistancePercentage(platform::Vec3 startPosition,
                                              platform::Vec3 finalPosition) const {
    const float stepLength = glm::distance(finalPosition, startPosition);
    if (stepLength == 0.0f) {
        return 0.0f;  // a step of no length is over as soon as it is taken
    }
    return glm::distance(finalPosition, HeroPosition()) / stepLength;
}

platform::Routine WaypointsHandler::Moving() {
    Waypoint& waypoint = *_currentWaypoint;
    // A copy: the segment's steps index into it across frames, whatever happens to the waypoint's list.
    // Kept in a member, whose storage the next segments reuse.
    _segmentPath.assign(waypoint.PathToNext().begin(), waypoint.PathToNext().end());
    const std::vector<Subpoint>& path = _segmentPath;
    const float generalDistance = GetDistance(path);
    float generalDistPercentage = 1.0f;
    BeginSegment(waypoint);
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        float localDistPercentage = 1.0f;
        if (_movementController != nullptr) {
            _movementController->CalculateSpeed(waypoint, static_cast<int>(i));
        }
        while (localDistPercentage > 0.0f) {
            TravelFrame(waypoint, path[i + 1].Position(), generalDistPercentage);
            localDistPercentage = GetDistancePercentage(path[i].Position(), path[i + 1].Position());
            // A segment of no length has nothing left to run.
            generalDistPercentage = generalDistance > 0.0f ? GetDistance(path, i) / generalDistance : 0.0f;
            co_await platform::NextFrame();
        }
    }
    _currentWaypoint = waypoint.NextWaypoint();
    if (_currentWaypoint->NextWaypoint() == nullptr && _movementController != nullptr) {
        _movementController->StopAnimMovement();
    }
}

void WaypointsHandler::BeginSegment(Waypoint& waypoint) {
    if (_movementController != nullptr) {
        _movementController->SetMovementAnimations(waypoint);
    }
    // The waypoint's own list, not a copy: a target that dies leaves it for everyone at once. A
    // segment without targets leaves the controller with the last list it was given.
    if (_attackController != nullptr && !waypoint.Targets().empty()) {
        _attackController->SetTargets(&waypoint.Targets());
    }
    if (!waypoint.Confetti().empty()) {
        waypoint.LaunchConfetti();
    }
}

void WaypointsHandler::TravelFrame(Waypoint& waypoint, platform::Vec3 target, float generalDistPercentage) {
    if (_movementController != nullptr) {
        _movementController->Move(target);
    }
    if (_rotateController != nullptr) {
        _rotateController->Rotate(waypoint, generalDistPercentage);
        _rotateController->SelectWallSideAndTilt(waypoint, generalDistPercentage);
    }
    if (_movementController != nullptr) {
        _movementController->SetJumpAnims(waypoint, generalDistPercentage);
    }
}

}  // namespace game
