#include "path/Waypoint.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "characters/Target.h"
#include "path/BezierPoint.h"
#include "platform/engine/Engine.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsWorld.h"

namespace game {

namespace {

constexpr float Pi = 3.1415927f;
constexpr float DegreesPerRadian = 180.0f / Pi;
// The steepest launch a jump may take, in degrees above the horizontal.
constexpr float MaxJumpAngle = 85.0f;
// Degrees a jump toward a higher target launches above the line to it.
constexpr float AboveLineMargin = 5.0f;
// A jump samples its arc at most this often before it steps straight to the target.
constexpr int MaxJumpSamples = 50;
// World units: a sampled step passes the target when going by it lengthens the step by less.
constexpr float PassTolerance = 0.5f;

// De Casteljau: the point at `step` (clamped to 0..1) of the Bézier curve over `points`.
platform::Vec3 GetPoint(std::vector<platform::Vec3> points, float step) {
    const float t = platform::math::Clamp01(step);
    for (std::size_t count = points.size(); count > 1; --count) {
        for (std::size_t i = 0; i + 1 < count; ++i) {
            points[i] = platform::math::Lerp(points[i], points[i + 1], t);
        }
    }
    return points.front();
}

// The launch angle in degrees, from the authored one and the pitch (0..360, positive looking down) of
// the line to the target: at least the line's own elevation for a lower target, 5 degrees above the
// line for a higher one, and at most 85 unless the lower bound is higher. The lower bound wins in every
// case, an angle already clamped to it included, so that clamping twice gives the same angle.
float AngleClamp(float value, float calculated) {
    float lowerBound = 0.0f;
    if (calculated > 0.0f && calculated < 180.0f) {
        lowerBound = -calculated;
    } else if (calculated > 180.0f && calculated < 360.0f) {
        lowerBound = 360.0f - calculated + AboveLineMargin;
    }
    return std::max(lowerBound, std::min(value, MaxJumpAngle));
}

// Pitch and yaw, in degrees within [0, 360), of the rotation that looks along `direction`.
float PitchOf(platform::Vec3 direction) {
    const float horizontal = std::hypot(direction.x, direction.z);
    const float pitch = -std::atan2(direction.y, horizontal) * DegreesPerRadian;
    return pitch < 0.0f ? pitch + 360.0f : pitch;
}

float YawOf(platform::Vec3 direction) {
    const float yaw = std::atan2(direction.x, direction.z) * DegreesPerRadian;
    return yaw < 0.0f ? yaw + 360.0f : yaw;
}

std::vector<platform::Vec3> PositionsOf(const std::vector<platform::SceneObject*>& objects) {
    std::vector<platform::Vec3> positions;
    positions.reserve(objects.size());
    for (const platform::SceneObject* object : objects) {
        positions.push_back(object->GetTransform().Position());
    }
    return positions;
}

}  // namespace

void Waypoint::Reflect(platform::TypeBuilder<Waypoint>& type) {
    const auto fraction = platform::NumberRange::Between(0.0, 1.0);
    type.Field("_nextWaypoint", &Waypoint::_nextWaypoint)
        .Field("_trajectory", &Waypoint::_trajectory)
        .Field("_surface", &Waypoint::_surface)
        // Intermediate control points, and curve samples (at least one: the curve is sampled at 1/S).
        .Field("_bezierPointsCount", &Waypoint::_bezierPointsCount, platform::NumberRange::Between(0, 1000))
        .Field("_bezierSegmentsCount", &Waypoint::_bezierSegmentsCount,
               platform::NumberRange::Above(0, 10000))
        .Field("_jumpAngle", &Waypoint::_jumpAngle)  // degrees, clamped when the path is computed
        // Seconds; a step of 0 would stack every sample of a jump on its start.
        .Field("_trajectoryTimeStep", &Waypoint::_trajectoryTimeStep, platform::NumberRange::Above(0.0, 10.0))
        .Field("_baseLookOption", &Waypoint::_baseLookOption)
        .Field("_extraLookOption", &Waypoint::_extraLookOption)
        .Field("_specialLookPoint", &Waypoint::_specialLookPoint)
        .Field("_combatLookPoint", &Waypoint::_combatLookPoint)
        .Field("_startRotationThreshold", &Waypoint::_startRotationThreshold, fraction)
        .Field("_stopRotationThreshold", &Waypoint::_stopRotationThreshold, fraction)
        .Field("_attackThreshold", &Waypoint::_attackThreshold, fraction)
        .Field("_enemies", &Waypoint::_enemies)
        .Field("_confetti", &Waypoint::_confetti)
        .Field("_bezierPointsPool", &Waypoint::_bezierPointsPool)
        .Field("_bezierPoints", &Waypoint::_bezierPoints)
        .Property("Position", &Waypoint::Position)
        .Property("PathToNext", &Waypoint::PathToNext)
        .Property("JumpVelocity", &Waypoint::JumpVelocity)
        .Property("PreviousWaypoint", &Waypoint::PreviousWaypoint);
}

void Waypoint::OnStart() {
    CalculateTrajectory();
    if (_nextWaypoint != nullptr) {
        _nextWaypoint->SetPreviousWaypoint(this);
    }
    // A missing reference loads as empty; leaving it out keeps every reader of the shared group from
    // meeting an empty target.
    _enemies.erase(std::remove(_enemies.begin(), _enemies.end(), nullptr), _enemies.end());
    for (Target* target : _enemies) {
        target->SetGroupList(_enemies);
    }
}

void Waypoint::CalculateTrajectory() {
    if (_nextWaypoint == nullptr) {
        return;
    }
    _pathToNext.clear();
    switch (_trajectory) {
        case TrajectoryType::BezierCurve:
            BezierPath();
            break;
        case TrajectoryType::JumpCurve:
            JumpPath();
            break;
        default:
            DirectPath();
            break;
    }
}

void Waypoint::DirectPath() {
    ClearBezierInfo();
    _pathToNext.emplace_back(Position());
    _pathToNext.emplace_back(_nextWaypoint->Position());
    _jumpVelocity = 0.0f;
}

void Waypoint::BezierPath() {
    if (!HasUsableBezierPolygon()) {
        RebuildBezierPolygon();
    }
    const std::vector<platform::Vec3> polygon = PositionsOf(_bezierPoints);
    const int segments = _bezierSegmentsCount;
    for (int i = 0; i < segments; ++i) {
        _pathToNext.emplace_back(
            GetPoint(polygon, (1.0f / static_cast<float>(segments)) * static_cast<float>(i)));
    }
    _pathToNext.emplace_back(_nextWaypoint->Position());
}

// An authored polygon with an empty entry cannot be evaluated; it is laid out anew like a missing one.
bool Waypoint::HasUsableBezierPolygon() const {
    return _bezierPoints.size() == static_cast<std::size_t>(_bezierPointsCount) + 2 &&
           std::find(_bezierPoints.begin(), _bezierPoints.end(), nullptr) == _bezierPoints.end();
}

void Waypoint::RebuildBezierPolygon() {
    ClearBezierInfo();
    const platform::Vec3 start = Position();
    const platform::Vec3 end = _nextWaypoint->Position();
    _bezierPoints.push_back(&Object());
    for (int i = 1; i <= _bezierPointsCount; ++i) {
        const auto hidden = std::find_if(
            _bezierPointsPool.begin(), _bezierPointsPool.end(),
            [](const platform::SceneObject* object) { return object != nullptr && !object->ActiveSelf(); });
        if (hidden == _bezierPointsPool.end()) {
            continue;
        }
        const float fraction = static_cast<float>(i) / static_cast<float>(_bezierPointsCount + 1);
        (*hidden)->SetActive(true);
        (*hidden)->GetTransform().SetPosition(platform::math::Lerp(start, end, fraction));
        _bezierPoints.push_back(*hidden);
    }
    _bezierPoints.push_back(&_nextWaypoint->Object());
}

Waypoint::JumpLaunch Waypoint::Launch() const {
    const platform::Vec3 toTarget = _nextWaypoint->Position() - Position();
    const float x = std::hypot(toTarget.x, toTarget.z);
    const float y = toTarget.y;
    const float angle = AngleClamp(_jumpAngle, PitchOf(toTarget));
    // Launched along the line to the target or below it, with no distance to cover sideways, or under
    // no downward pull, no speed carries the hero onto the target: the formula gives 0 or infinity.
    const float lineElevation = std::atan2(y, x) * DegreesPerRadian;
    if (!(x > 0.0f && JumpGravity().y < 0.0f && angle > lineElevation)) {
        return {angle, 0.0f};
    }
    const float theta = angle * Pi / 180.0f;
    const float cosine = std::cos(theta);
    const float speed =
        std::sqrt(std::abs(JumpGravity().y * x * x / (2.0f * cosine * cosine * (y - x * std::tan(theta)))));
    return {angle, std::isfinite(speed) ? speed : 0.0f};
}

bool Waypoint::HasJumpArc() const {
    return _nextWaypoint != nullptr && Launch().speed > 0.0f;
}

void Waypoint::JumpPath() {
    ClearBezierInfo();
    const JumpLaunch jump = Launch();
    _jumpAngle = jump.angle;
    if (jump.speed <= 0.0f) {
        DirectPath();
        return;
    }
    _jumpVelocity = jump.speed;

    const platform::Vec3 start = Position();
    const platform::Vec3 target = _nextWaypoint->Position();
    const platform::Vec3 toTarget = target - start;
    const platform::Vec3 gravity = JumpGravity();
    const platform::Quat elevation = platform::math::FromEuler({-_jumpAngle, YawOf(toTarget), 0.0f});
    const platform::Vec3 velocity = jump.speed * (elevation * GetTransform().Forward());
    for (int k = 0; k < MaxJumpSamples; ++k) {
        const float t = _trajectoryTimeStep * static_cast<float>(k);
        const platform::Vec3 sample = start + velocity * t + (gravity * t * t) / 2.0f;
        if (!_pathToNext.empty()) {
            const platform::Vec3 last = _pathToNext.back().Position();
            const float step = glm::length(last - sample);
            const float byTarget = glm::length(last - target) + glm::length(sample - target);
            if (EquateWithRange(step, byTarget, PassTolerance)) {
                break;
            }
        }
        _pathToNext.emplace_back(sample);
    }
    _pathToNext.emplace_back(target);
}

void Waypoint::ClearBezierInfo() {
    for (platform::SceneObject* object : _bezierPointsPool) {
        if (object != nullptr && object->GetComponent<BezierPoint>() != nullptr) {
            object->SetActive(false);
        }
    }
    _bezierPoints.clear();
}

bool Waypoint::EquateWithRange(float comparedValue, float rangeValue, float range) const {
    return rangeValue - range < comparedValue && comparedValue < rangeValue + range;
}

// The jump falls under twice the gravity that rigid bodies feel.
platform::Vec3 Waypoint::JumpGravity() const {
    const auto* physics = GetEngine().Service<platform::PhysicsWorld>();
    return 2.0f * (physics != nullptr ? physics->Gravity() : platform::PhysicsSettings{}.gravity);
}

void Waypoint::LaunchConfetti() {
    for (platform::ParticleEffect* effect : _confetti) {
        if (effect == nullptr) {
            continue;
        }
        if (!effect->Object().ActiveSelf()) {
            effect->Object().SetActive(true);
        }
        effect->Play();
    }
}

bool Waypoint::PositionWasChanged() {
    const platform::Vec3 position = Position();
    if (position == _previousPosition) {
        return false;
    }
    _previousPosition = position;
    return true;
}

bool Waypoint::NextPositionWasChanged() {
    if (_nextWaypoint == nullptr) {
        return false;
    }
    const platform::Vec3 position = _nextWaypoint->Position();
    if (position == _previousNextPosition) {
        return false;
    }
    _previousNextPosition = position;
    return true;
}

platform::Vec3 Waypoint::Position() const {
    return GetTransform().Position();
}

}  // namespace game
