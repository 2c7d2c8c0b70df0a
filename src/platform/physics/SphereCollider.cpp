/*
 * Builds a sphere's Bullet shape, fits it to its object's scale and finds its nearest point to a
 * query, using the largest scale component throughout so that the sphere stays round.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btSphereShape.h>

namespace platform {

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& type) {
    type.Field("_radius", &SphereCollider::_radius, NumberRange::Above(0.0, 1e6));  // world units
}

std::unique_ptr<btConvexInternalShape> SphereCollider::BuildShape() const {
    return std::make_unique<btSphereShape>(std::abs(_radius));
}

void SphereCollider::FitShape(btConvexInternalShape& shape, Vec3 scale) const {
    const float largest = std::max({scale.x, scale.y, scale.z});
    shape.setLocalScaling(btVector3(largest, largest, largest));
}

// A radius of 0.5 at scale (1, 2, 1) becomes 1, so a point 4 away is multiplied by 0.25.
Vec3 SphereCollider::ClosestPointLocal(Vec3 localPoint, Vec3 scale) const {
    const float radius = std::abs(_radius) * std::max({scale.x, scale.y, scale.z});
    const float distance = glm::length(localPoint);
    return distance <= radius ? localPoint : localPoint * (radius / distance);
}

}  // namespace platform
