/*
 * Connects a collider component with its record in the physics world and derives its world frame
 * and scale from the transform. Enabling joins the world and stores the record, through which
 * later changes and destruction are reported.
 */
#include "platform/physics/Collider.h"

#include "platform/engine/Engine.h"
#include "platform/physics/BodyState.h"
#include "platform/physics/ColliderState.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

void Collider::Reflect(TypeBuilder<Collider>& type) {
    type.Field("_isTrigger", &Collider::_isTrigger)
        .Field("_center", &Collider::_center, NumberRange::Between(-1e6, 1e6));  // world units
}

Collider::Collider() = default;

// OnDisabled leaves _state set, so a collider that was disabled earlier is still released here.
Collider::~Collider() {
    if (_state != nullptr) {
        _physics.Joined()->Release(*this);
    }
}

void Collider::SetTrigger(bool trigger) {
    if (trigger == _isTrigger) {
        return;
    }
    _isTrigger = trigger;
    // Outside the world setting the field is enough, as insertion reads it.
    if (InWorld()) {
        _physics.Joined()->Changed(*this);
    }
}

RigidBody* Collider::AttachedRigidBody() const {
    return _state != nullptr && _state->attachedBody != nullptr ? &_state->attachedBody->owner : nullptr;
}

bool Collider::InWorld() const {
    return _state != nullptr && _state->InWorld();
}

void Collider::OnEnabled() {
    if (PhysicsWorld* world = _physics.Join(*this)) {
        _state = &world->StateOf(*this);
    }
}

void Collider::OnDisabled() {
    _physics.Leave(*this);
}

physics::Pose Collider::WorldFrame() const {
    const Transform& transform = GetTransform();
    return {transform.TransformPoint(_center), transform.Rotation()};
}

// Mirrored objects have negative scales; sizes need them positive.
Vec3 Collider::WorldScale() const {
    return glm::abs(GetTransform().LossyScale());
}

// The frame carries no scale, so the scale is passed on separately.
Vec3 Collider::ClosestPoint(Vec3 worldPoint) const {
    const physics::Pose frame = WorldFrame();
    const Vec3 local = frame.Inverse().Apply(worldPoint);
    return frame.Apply(ClosestPointLocal(local, WorldScale()));
}

}  // namespace platform
