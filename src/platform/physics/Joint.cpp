/*
 * Ties a joint component to its record in the physics world and supplies the geometry that joint
 * kinds build their frames from. Enabling joins the world and fetches the record; disabling leaves
 * but keeps `_state`, which the destructor releases.
 */
#include "platform/physics/Joint.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/physics/JointState.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace platform {

Joint::Joint() = default;

Joint::~Joint() {
    if (_state != nullptr) {
        _physics.Joined()->Release(*this);
    }
}

bool Joint::IsHolding() const {
    return _state != nullptr && _state->holding;
}

RigidBody* Joint::OwnBody() const {
    // Components are never removed, so once found the body stays the object's.
    if (_ownBody == nullptr) {
        _ownBody = Object().GetComponent<RigidBody>();
    }
    return _ownBody;
}

void Joint::OnEnabled() {
    if (PhysicsWorld* world = _physics.Join(*this)) {
        _state = &world->StateOf(*this);
    }
}

void Joint::OnDisabled() {
    _physics.Leave(*this);
}

Vec3 Joint::UnitAxis() const {
    const Vec3 axis = math::SafeNormalize(_axis);
    return axis != Vec3(0.0f) ? axis : math::Right;
}

// Removes the part of `preferred` that runs along the unit `axis`. With both equal to (1, 0, 0)
// nothing remains, and the fallback gives (0, 0, 1).
Vec3 Joint::SquareTo(Vec3 axis, Vec3 preferred) {
    const Vec3 square = math::SafeNormalize(preferred - axis * glm::dot(axis, preferred));
    if (square != Vec3(0.0f)) {
        return square;
    }
    // The preferred direction lies along the axis: any direction square to it will do.
    return math::SafeNormalize(glm::cross(axis, std::abs(axis.y) < 0.9f ? math::Up : math::Right));
}

physics::Pose Joint::FrameAt(Vec3 x, Vec3 z) const {
    const Quat basis = glm::normalize(glm::quat_cast(glm::mat3(x, glm::cross(z, x), z)));
    const Transform& transform = GetTransform();
    // Taking position and rotation back out leaves the object's scale in the anchor: (1, 0, 0) at
    // scale 2 becomes (2, 0, 0).
    const Vec3 anchor =
        glm::conjugate(transform.Rotation()) * (transform.TransformPoint(_anchor) - transform.Position());
    return {anchor, basis};
}

}  // namespace platform
