#include "platform/physics/CharacterJoint.h"

#include "platform/engine/Engine.h"
#include "platform/physics/JointState.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace platform {

void CharacterJoint::Reflect(TypeBuilder<CharacterJoint>& type) {
    type.Field("_connectedBody", &CharacterJoint::_connectedBody)
        .Field("_anchor", &CharacterJoint::_anchor)
        .Field("_axis", &CharacterJoint::_axis)
        .Field("_swingAxis", &CharacterJoint::_swingAxis)
        .Field("_lowTwistLimit", &CharacterJoint::_lowTwistLimit)
        .Field("_highTwistLimit", &CharacterJoint::_highTwistLimit)
        .Field("_swing1Limit", &CharacterJoint::_swing1Limit)
        .Field("_swing2Limit", &CharacterJoint::_swing2Limit)
        .Field("_enableProjection", &CharacterJoint::_enableProjection)
        .Field("_projectionDistance", &CharacterJoint::_projectionDistance)
        .Property("holding", &CharacterJoint::IsHolding);
}

CharacterJoint::CharacterJoint() = default;

CharacterJoint::~CharacterJoint() {
    if (_state != nullptr) {
        _physics.Joined()->Release(*this);
    }
}

bool CharacterJoint::IsHolding() const {
    return _state != nullptr && _state->holding;
}

RigidBody* CharacterJoint::OwnBody() const {
    // Components are never removed, so once found the body stays the object's.
    if (_ownBody == nullptr) {
        _ownBody = Object().GetComponent<RigidBody>();
    }
    return _ownBody;
}

void CharacterJoint::OnEnabled() {
    if (PhysicsWorld* world = _physics.Join(*this)) {
        _state = &world->StateOf(*this);
    }
}

void CharacterJoint::OnDisabled() {
    _physics.Leave(*this);
}

physics::Pose CharacterJoint::FrameInObject() const {
    const Vec3 twist = math::SafeNormalize(_axis) != Vec3(0.0f) ? math::SafeNormalize(_axis) : math::Right;
    Vec3 swing = math::SafeNormalize(_swingAxis - twist * glm::dot(twist, _swingAxis));
    if (swing == Vec3(0.0f)) {
        // The swing axis lies along the twist axis: any axis square to it will do.
        swing = math::SafeNormalize(glm::cross(twist, std::abs(twist.y) < 0.9f ? math::Up : math::Right));
    }
    // Bullet's cone twist turns about x (twist), then z (first swing) and y (second swing).
    const Vec3 second = glm::cross(swing, twist);
    const Quat basis = glm::normalize(glm::quat_cast(glm::mat3(twist, second, swing)));
    const Transform& transform = GetTransform();
    const Vec3 anchor =
        glm::conjugate(transform.Rotation()) * (transform.TransformPoint(_anchor) - transform.Position());
    return {anchor, basis};
}

}  // namespace platform
