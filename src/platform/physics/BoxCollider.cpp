#include "platform/physics/BoxCollider.h"

#include <algorithm>

#include <BulletCollision/CollisionShapes/btBoxShape.h>

namespace platform {

namespace {

// Bullet rounds a box's edges by its margin; small boxes get a margin in proportion, so that the
// margin never eats the box.
constexpr float DefaultBoxMargin = 0.04f;
constexpr float MarginShare = 0.1f;

}  // namespace

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& type) {
    // A box with a side of 0 touches nothing meaningfully.
    type.Field("_size", &BoxCollider::_size, NumberRange::Above(0.0, 1e6));  // world units, each side
}

std::unique_ptr<btConvexInternalShape> BoxCollider::BuildShape() const {
    return std::make_unique<btBoxShape>(physics::ToBullet(glm::abs(_size) * 0.5f));
}

void BoxCollider::FitShape(btConvexInternalShape& shape, Vec3 scale) const {
    auto& box = static_cast<btBoxShape&>(shape);
    box.setLocalScaling(physics::ToBullet(scale));
    const btVector3 halfExtents = box.getHalfExtentsWithMargin();
    const float smallest = std::min({halfExtents.x(), halfExtents.y(), halfExtents.z()});
    box.setMargin(std::min(DefaultBoxMargin, MarginShare * smallest));
}

Vec3 BoxCollider::ClosestPointLocal(Vec3 localPoint, Vec3 scale) const {
    const Vec3 half = glm::abs(_size) * scale * 0.5f;
    return glm::clamp(localPoint, -half, half);
}

}  // namespace platform
