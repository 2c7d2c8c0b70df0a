#include "platform/physics/ColliderState.h"

#include <btBulletCollisionCommon.h>

#include "platform/physics/Collider.h"

namespace platform::physics {

namespace {

constexpr float MinimumScale = 1e-6f;

}  // namespace

ColliderState::ColliderState(Collider& owner) : owner(owner) {}

ColliderState::~ColliderState() = default;

bool ColliderState::RefreshShape(Vec3 worldScale) {
    if (shape == nullptr) {
        shape = owner.BuildShape();
        shapeScale = Vec3(0.0f);
    }
    // Bullet divides by the previous scale when it rescales a shape: never hand it a zero.
    const Vec3 scale = glm::max(worldScale, Vec3(MinimumScale));
    if (scale == shapeScale) {
        return false;
    }
    shapeScale = scale;
    owner.FitShape(*shape, scale);
    return true;
}

}  // namespace platform::physics
