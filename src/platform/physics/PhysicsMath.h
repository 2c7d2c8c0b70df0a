#pragma once

#include <LinearMath/btTransform.h>

#include "platform/core/Transform.h"
#include "platform/math/Math.h"

// Conversions between the engine's GLM values and Bullet's, and the rigid poses (position and
// rotation, no scale) in which the physics layer keeps its frames. Internal to the physics layer.
namespace platform::physics {

inline btVector3 ToBullet(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 FromBullet(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBullet(const Quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat FromBullet(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

// A rigid frame: maps a local point p to position + rotation · p.
struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

    Vec3 Apply(Vec3 local) const { return position + rotation * local; }
    Pose Inverse() const {
        const Quat inverse = glm::conjugate(rotation);
        return {inverse * -position, inverse};
    }
    // this ∘ inner: first `inner`, then this. Poses are built fresh from transforms at every step, so
    // the rounding of a product never piles up.
    Pose operator*(const Pose& inner) const {
        return {position + rotation * inner.position, rotation * inner.rotation};
    }
    bool operator==(const Pose&) const = default;
};

// An object's world pose, world scale and depth below its root, read in one walk up its parents with
// the very operations of Transform::Position, Rotation and LossyScale.
struct WorldReading {
    Pose pose;
    Vec3 scale{1.0f};
    int depth = 0;
    bool uniform = true;  // every scale on the way up is the same on all three axes
};

inline bool IsUniform(Vec3 scale) {
    return scale.x == scale.y && scale.y == scale.z;
}

inline WorldReading ReadWorld(const Transform& transform) {
    WorldReading reading{{transform.LocalPosition(), transform.LocalRotation()},
                         transform.LocalScale(),
                         0,
                         IsUniform(transform.LocalScale())};
    for (const Transform* parent = transform.Parent(); parent != nullptr; parent = parent->Parent()) {
        reading.pose.position = math::PointToWorld(parent->LocalPosition(), parent->LocalRotation(),
                                                   parent->LocalScale(), reading.pose.position);
        reading.pose.rotation = parent->LocalRotation() * reading.pose.rotation;
        reading.scale *= parent->LocalScale();
        reading.uniform = reading.uniform && IsUniform(parent->LocalScale());
        ++reading.depth;
    }
    return reading;
}

// The same for a child from its parent's reading, one level instead of the whole walk. Under a
// uniformly scaled parent chain it equals the walk up to rounding; under a non-uniform one the
// parent's turns and scales do not compose into one pose, and only the walk is right.
inline WorldReading ReadWorld(const Transform& transform, const WorldReading& parent) {
    return {{math::PointToWorld(parent.pose.position, parent.pose.rotation, parent.scale,
                                transform.LocalPosition()),
             parent.pose.rotation * transform.LocalRotation()},
            parent.scale * transform.LocalScale(),
            parent.depth + 1,
            parent.uniform && IsUniform(transform.LocalScale())};
}

inline btTransform ToBullet(const Pose& pose) {
    return btTransform(ToBullet(pose.rotation), ToBullet(pose.position));
}
inline Pose FromBullet(const btTransform& transform) {
    return {FromBullet(transform.getOrigin()), FromBullet(transform.getRotation())};
}

}  // namespace platform::physics
