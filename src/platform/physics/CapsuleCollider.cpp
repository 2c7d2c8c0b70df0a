/*
 * Turns a radius, a whole height and an axis into a Bullet capsule, fits it to a scale and finds
 * the closest point within it. Building, fitting and the query share the same scaled measures, so
 * they agree on the size.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

namespace platform {

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& type) {
    type.Field("_radius", &CapsuleCollider::_radius, NumberRange::Above(0.0, 1e6))  // world units
        .Field("_height", &CapsuleCollider::_height,
               NumberRange::Between(0.0, 1e6))  // world units, caps included
        .Field("_direction", &CapsuleCollider::_direction,
               NumberRange::Between(0, 2));  // axis: 0 x, 1 y, 2 z
}

int CapsuleCollider::Axis() const {
    return std::clamp(_direction, 0, 2);
}

// The two indices wrap round to the other axes: for axis 1 they are 2 and 0.
float CapsuleCollider::ScaledRadius(Vec3 scale) const {
    const int axis = Axis();
    return std::abs(_radius) * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
}

// Radius 0.5 and height 2 at unit scale give 1 - 0.5 = 0.5. With height 0.8, 0.4 - 0.5 is raised
// to 0 and a ball remains.
float CapsuleCollider::ScaledHalfSegment(Vec3 scale) const {
    return std::max(0.5f * std::abs(_height) * scale[Axis()] - ScaledRadius(scale), 0.0f);
}

std::unique_ptr<btConvexInternalShape> CapsuleCollider::BuildShape() const {
    const float radius = std::abs(_radius);
    const float segment = 2.0f * ScaledHalfSegment(Vec3(1.0f));
    switch (Axis()) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(radius, segment);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(radius, segment);
        default:
            return std::make_unique<btCapsuleShape>(radius, segment);
    }
}

void CapsuleCollider::FitShape(btConvexInternalShape& shape, Vec3 scale) const {
    // Bullet scales a capsule's radius by one factor and its straight part by another: choose
    // them so that the scaled capsule keeps its caps round and its whole length.
    const float unitHalfSegment = ScaledHalfSegment(Vec3(1.0f));
    const float radiusFactor = ScaledRadius(scale) / std::max(std::abs(_radius), 1e-6f);
    // The factor differs from the scale itself: with the default sizes and a scale of 3 along the
    // axis, the half segment grows from 0.5 to 2.5, a factor of 5.
    const float segmentFactor = unitHalfSegment > 0.0f ? ScaledHalfSegment(scale) / unitHalfSegment : 1.0f;
    btVector3 factors(radiusFactor, radiusFactor, radiusFactor);
    factors[Axis()] = segmentFactor;
    shape.setLocalScaling(factors);
}

Vec3 CapsuleCollider::ClosestPointLocal(Vec3 localPoint, Vec3 scale) const {
    const int axis = Axis();
    const float halfSegment = ScaledHalfSegment(scale);
    Vec3 onSegment(0.0f);
    onSegment[axis] = std::clamp(localPoint[axis], -halfSegment, halfSegment);
    const Vec3 away = localPoint - onSegment;
    const float distance = glm::length(away);
    const float radius = ScaledRadius(scale);
    // A point inside is its own closest point. Beyond that the distance exceeds the radius, so it
    // cannot be 0 in the division.
    return distance <= radius ? localPoint : onSegment + away * (radius / distance);
}

}  // namespace platform
