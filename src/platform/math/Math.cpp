#include "platform/math/Math.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtx/quaternion.hpp>

namespace platform::math {

namespace {

constexpr float NearZero = 1e-12f;

// The largest magnitude among the coordinates of two points: the scale of their rounding error.
float Magnitude(Vec3 a, Vec3 b) {
    return std::max(
        {std::abs(a.x), std::abs(a.y), std::abs(a.z), std::abs(b.x), std::abs(b.y), std::abs(b.z)});
}

float WrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) {
        wrapped += 360.0f;
    }
    // fmod of a tiny negative value plus 360 may round up to exactly 360; adding +0 turns the -0
    // that asin and fmod keep from a negative zero into +0.
    return wrapped >= 360.0f ? 0.0f : wrapped + 0.0f;
}

}  // namespace

Quat Identity() { return glm::identity<Quat>(); }

Quat AngleAxis(float degrees, Vec3 axis) {
    const Vec3 unit = SafeNormalize(axis);
    if (unit == Vec3(0.0f)) {
        return Identity();
    }
    return glm::angleAxis(glm::radians(degrees), unit);
}

Quat FromEuler(Vec3 degrees) {
    return AngleAxis(degrees.y, Up) * AngleAxis(degrees.x, Right) * AngleAxis(degrees.z, Forward);
}

Vec3 ToEuler(const Quat& rotation) {
    // m[column][row] of Ry·Rx·Rz: row 1 column 2 is -sin x; the others pair up as atan2 terms.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    const float x = std::asin(sinX);
    float y = 0.0f;
    float z = 0.0f;
    if (std::abs(sinX) < 0.9999995f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: only y + z (or y - z) is defined; put it all in y.
        y = std::atan2(-m[0][2], m[0][0]);
    }
    return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)), WrapDegrees(glm::degrees(z))};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    const Vec3 f = SafeNormalize(forward);
    if (f == Vec3(0.0f)) {
        return Identity();
    }
    const Vec3 right = glm::cross(up, f);
    if (glm::dot(right, right) < 1e-10f) {
        return FromToRotation(Forward, f);
    }
    const Vec3 r = glm::normalize(right);
    const Vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

Quat FromToRotation(Vec3 from, Vec3 to) {
    const Vec3 a = SafeNormalize(from);
    const Vec3 b = SafeNormalize(to);
    if (a == Vec3(0.0f) || b == Vec3(0.0f)) {
        return Identity();
    }
    return glm::normalize(glm::rotation(a, b));
}

float Angle(const Quat& a, const Quat& b) {
    const float dot = std::abs(glm::dot(a, b));
    if (dot > SameRotationDot) {
        return 0.0f;
    }
    return glm::degrees(2.0f * std::acos(std::min(dot, 1.0f)));
}

float Angle(Vec3 from, Vec3 to) {
    const float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denominator < NearZero) {
        return 0.0f;
    }
    const float cosine = std::clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f);
    return glm::degrees(std::acos(cosine));
}

float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    const float unsignedAngle = Angle(from, to);
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -unsignedAngle : unsignedAngle;
}

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }

Vec3 Slerp(Vec3 a, Vec3 b, float t) {
    t = Clamp01(t);
    const float lengthA = glm::length(a);
    const float lengthB = glm::length(b);
    if (lengthA < NearZero || lengthB < NearZero) {
        return Lerp(a, b, t);
    }
    const Vec3 dirA = a / lengthA;
    const Vec3 dirB = b / lengthB;
    const float angle = std::acos(std::clamp(glm::dot(dirA, dirB), -1.0f, 1.0f));
    const float length = lengthA + (lengthB - lengthA) * t;
    if (angle < 1e-6f) {
        return SafeNormalize(Lerp(dirA, dirB, t)) * length;
    }
    Vec3 axis = glm::cross(dirA, dirB);
    if (glm::dot(axis, axis) < 1e-12f) {
        // Opposite directions: any perpendicular axis gives a great arc; take the one nearest to up,
        // so that a level direction turns about up and stays level.
        const Vec3 reference = std::abs(dirA.y) < 0.99f ? Up : Right;
        axis = reference - dirA * glm::dot(reference, dirA);
    }
    const Quat turn = glm::angleAxis(angle * t, glm::normalize(axis));
    return (turn * dirA) * length;
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::normalize(glm::slerp(a, b, Clamp01(t))); }

Quat Nlerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    const Quat target = glm::dot(a, b) < 0.0f ? -b : b;
    const Quat blend(a.w + (target.w - a.w) * t, a.x + (target.x - a.x) * t, a.y + (target.y - a.y) * t,
                     a.z + (target.z - a.z) * t);
    return glm::normalize(blend);
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) {
        return target;
    }
    return current + (target > current ? maxDelta : -maxDelta);
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    const Vec3 delta = target - current;
    const float distance = glm::length(delta);
    // Steps that divide the distance fall short of the target by the rounding of the coordinates
    // (a few units in their last place); a remainder within it counts as arrived, or a walk timed to
    // take n steps would take one more, nearly empty step.
    const float rounding = 8.0f * std::numeric_limits<float>::epsilon() * Magnitude(current, target);
    if (distance <= maxDelta + rounding || distance < NearZero) {
        return target;
    }
    return current + delta / distance * maxDelta;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle <= maxDegrees || angle == 0.0f) {
        return to;
    }
    return glm::normalize(glm::slerp(from, to, maxDegrees / angle));
}

Vec3 ProjectOnPlane(Vec3 vector, Vec3 planeNormal) {
    const float lengthSquared = glm::dot(planeNormal, planeNormal);
    if (lengthSquared < NearZero) {
        return vector;
    }
    return vector - planeNormal * (glm::dot(vector, planeNormal) / lengthSquared);
}

Vec3 SafeNormalize(Vec3 v) {
    const float lengthSquared = glm::dot(v, v);
    if (lengthSquared < 1e-20f) {
        return Vec3(0.0f);
    }
    return v / std::sqrt(lengthSquared);
}

Vec3 PointToWorld(Vec3 framePosition, const Quat& frameRotation, Vec3 frameScale, Vec3 localPoint) {
    return framePosition + frameRotation * (frameScale * localPoint);
}

Vec3 PointToLocal(Vec3 framePosition, const Quat& frameRotation, Vec3 frameScale, Vec3 worldPoint) {
    return PointToLocalByInverse(framePosition, glm::inverse(frameRotation), frameScale, worldPoint);
}

Vec3 PointToLocalByInverse(Vec3 framePosition, const Quat& inverseFrameRotation, Vec3 frameScale, Vec3 worldPoint) {
    const Vec3 unscaled = inverseFrameRotation * (worldPoint - framePosition);
    // A flattened axis has no inverse; points map onto its plane. A unit scale, the usual one,
    // divides to the very same bits, so it is not divided at all.
    auto divide = [](float value, float scale) {
        if (scale == 1.0f) {
            return value;
        }
        return scale == 0.0f ? 0.0f : value / scale;
    };
    return {divide(unscaled.x, frameScale.x), divide(unscaled.y, frameScale.y), divide(unscaled.z, frameScale.z)};
}

Vec3 DirectionToWorld(const Quat& frameRotation, Vec3 localDirection) { return frameRotation * localDirection; }

Vec3 DirectionToLocal(const Quat& frameRotation, Vec3 worldDirection) {
    return glm::inverse(frameRotation) * worldDirection;
}

}  // namespace platform::math
