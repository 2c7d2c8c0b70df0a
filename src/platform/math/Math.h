#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// Vectors, rotations and the conventions of the world: +y up, +z forward, +x right; angles in
// degrees at every public interface; rotations are unit quaternions and `a * b` applies `b` first.
namespace platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

namespace math {

inline constexpr Vec3 Up{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 Right{1.0f, 0.0f, 0.0f};

// |dot| above this reads as the same rotation (angle exactly 0).
inline constexpr float SameRotationDot = 0.999999f;

Quat Identity();
Quat AngleAxis(float degrees, Vec3 axis);

// Euler angles (x, y, z) in degrees build "turn about z, then about x, then about y":
// q = Ry(y) · Rx(x) · Rz(z). Read back, each angle lies in [0, 360).
Quat FromEuler(Vec3 degrees);
Vec3 ToEuler(const Quat& rotation);

// The rotation that maps +z onto `forward` and keeps +y as close to `up` as possible. A zero
// forward gives the identity; a forward parallel to `up` keeps a stable fallback up axis.
Quat LookRotation(Vec3 forward, Vec3 up = Up);
// The smallest rotation that turns direction `from` onto direction `to`.
Quat FromToRotation(Vec3 from, Vec3 to);

// Degrees between two rotations: 2·acos(min(|dot|, 1)), exactly 0 once |dot| > 0.999999.
float Angle(const Quat& a, const Quat& b);
// Degrees between two directions, 0..180; 0 when either is zero.
float Angle(Vec3 from, Vec3 to);
// Degrees from `from` to `to` about `axis`, positive by the left-hand rule of this world, -180..180.
float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);

float Clamp01(float t);
// Interpolations take t clamped to 0..1: parameters made of speed × delta time may overshoot.
float Lerp(float a, float b, float t);
Vec3 Lerp(Vec3 a, Vec3 b, float t);
// Turns the direction along the great arc and interpolates the length linearly.
Vec3 Slerp(Vec3 a, Vec3 b, float t);
Quat Slerp(const Quat& a, const Quat& b, float t);
// Blends component-wise along the shorter of the two equivalent signs and normalises.
Quat Nlerp(const Quat& a, const Quat& b, float t);

// Moves by at most `maxDelta` toward the target and never overshoots it.
float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
// Turns by at most `maxDegrees` toward the target rotation and never overshoots it.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);

Vec3 ProjectOnPlane(Vec3 vector, Vec3 planeNormal);
// The unit vector along `v`, or zero for a (near) zero vector, never NaN.
Vec3 SafeNormalize(Vec3 v);

// Point and direction conversion between a frame (position, rotation, scale) and the world.
Vec3 PointToWorld(Vec3 framePosition, const Quat& frameRotation, Vec3 frameScale, Vec3 localPoint);
Vec3 PointToLocal(Vec3 framePosition, const Quat& frameRotation, Vec3 frameScale, Vec3 worldPoint);
// The same, given glm::inverse(frameRotation), for a caller that keeps it.
Vec3 PointToLocalByInverse(Vec3 framePosition, const Quat& inverseFrameRotation, Vec3 frameScale, Vec3 worldPoint);
Vec3 DirectionToWorld(const Quat& frameRotation, Vec3 localDirection);
Vec3 DirectionToLocal(const Quat& frameRotation, Vec3 worldDirection);

}  // namespace math
}  // namespace platform
