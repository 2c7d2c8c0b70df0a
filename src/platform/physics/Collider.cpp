#include "platform/physics/Collider.h"

#include <btBulletCollisionCommon.h>

#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

namespace {

constexpr float MinimumScale = 1e-6f;

}  // namespace

void Collider::Reflect(TypeBuilder<Collider>& type) {
    type.Field("_isTrigger", &Collider::_isTrigger)
        .Field("_center", &Collider::_center, NumberRange::Between(-1e6, 1e6));  // world units
}

Collider::Collider() = default;

Collider::~Collider() {
    if (InWorld()) {
        _world->Leave(*this);
    }
}

void Collider::SetTrigger(bool trigger) {
    if (trigger == _isTrigger) {
        return;
    }
    _isTrigger = trigger;
    if (InWorld()) {
        _world->Changed(*this);
    }
}

void Collider::OnEnabled() {
    if (_world == nullptr) {
        _world = GetEngine().Service<PhysicsWorld>();
    }
    if (_world != nullptr) {
        _world->Join(*this);
    }
}

void Collider::OnDisabled() {
    if (InWorld()) {
        _world->Leave(*this);
    }
}

physics::Pose Collider::WorldFrame() const {
    const Transform& transform = GetTransform();
    return {transform.TransformPoint(_center), transform.Rotation()};
}

Vec3 Collider::WorldScale() const {
    return glm::abs(GetTransform().LossyScale());
}

bool Collider::RefreshShape(Vec3 worldScale) {
    if (_shape == nullptr) {
        _shape = BuildShape();
        _shapeScale = Vec3(0.0f);
    }
    // Bullet divides by the previous scale when it rescales a shape: never hand it a zero.
    const Vec3 scale = glm::max(worldScale, Vec3(MinimumScale));
    if (scale == _shapeScale) {
        return false;
    }
    _shapeScale = scale;
    FitShape(*_shape, scale);
    return true;
}

Vec3 Collider::ClosestPoint(Vec3 worldPoint) const {
    const physics::Pose frame = WorldFrame();
    const Vec3 local = frame.Inverse().Apply(worldPoint);
    return frame.Apply(ClosestPointLocal(local, WorldScale()));
}

}  // namespace platform
