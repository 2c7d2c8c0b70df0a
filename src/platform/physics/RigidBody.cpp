#include "platform/physics/RigidBody.h"

#include <array>
#include <limits>

#include <btBulletDynamicsCommon.h>

#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

namespace {

constexpr std::array<std::string_view, 4> ForceModeNames{"Force", "Acceleration", "Impulse",
                                                         "VelocityChange"};
constexpr std::array<std::string_view, 2> DetectionModeNames{"Discrete", "ContinuousDynamic"};

}  // namespace

std::span<const std::string_view> EnumValueNames(ForceMode) {
    return ForceModeNames;
}
std::span<const std::string_view> EnumValueNames(CollisionDetectionMode) {
    return DetectionModeNames;
}

void RigidBody::Reflect(TypeBuilder<RigidBody>& type) {
    // A body without mass, or with a negative one, has no meaning in the world.
    type.Field("_mass", &RigidBody::_mass, NumberRange::Above(0.0, 1e6))  // mass units
        .Field("_drag", &RigidBody::_drag)
        .Field("_angularDrag", &RigidBody::_angularDrag)
        .Field("_useGravity", &RigidBody::_useGravity)
        .Field("_isKinematic", &RigidBody::_isKinematic)
        .Field("_collisionDetection", &RigidBody::_collisionDetection)
        .Field("_maxAngularVelocity", &RigidBody::_maxAngularVelocity)
        .Property("position", &RigidBody::Position)
        .Property("velocity", &RigidBody::Velocity)
        .Property("angularVelocity", &RigidBody::AngularVelocity)
        .Property("sleeping", &RigidBody::IsSleeping)
        .Property("inWorld", &RigidBody::InWorld);
}

RigidBody::RigidBody() {
    _proxy.role = physics::PhysicsProxy::Role::Body;
}

RigidBody::~RigidBody() {
    if (_inWorld) {
        _world->Leave(*this);
    }
}

void RigidBody::OnEnabled() {
    if (_world == nullptr) {
        _world = GetEngine().Service<PhysicsWorld>();
    }
    if (_world != nullptr) {
        _world->Join(*this);
    }
}

void RigidBody::OnDisabled() {
    if (_inWorld) {
        _world->Leave(*this);
    }
}

void RigidBody::SetMass(float kilograms) {
    _mass = kilograms;
    if (_inWorld) {
        _world->MotionSettingsChanged(*this);
    }
}

void RigidBody::SetDrag(float perSecond) {
    _drag = perSecond;
    if (_inWorld) {
        _world->MotionSettingsChanged(*this);
    }
}

void RigidBody::SetAngularDrag(float perSecond) {
    _angularDrag = perSecond;
    if (_inWorld) {
        _world->MotionSettingsChanged(*this);
    }
}

void RigidBody::SetUseGravity(bool use) {
    _useGravity = use;
    if (_inWorld) {
        _world->MotionSettingsChanged(*this);
        Wake();
    }
}

void RigidBody::SetKinematic(bool kinematic) {
    if (kinematic == _isKinematic) {
        return;
    }
    _isKinematic = kinematic;
    if (_inWorld) {
        _world->Changed(*this);
    }
}

void RigidBody::SetMaxAngularVelocity(float radiansPerSecond) {
    _maxAngularVelocity = std::max(radiansPerSecond, 0.0f);
}

Vec3 RigidBody::Velocity() const {
    return _inWorld ? physics::FromBullet(_body->getLinearVelocity()) : Vec3(0.0f);
}

void RigidBody::SetVelocity(Vec3 velocity) {
    if (IsMoving()) {
        _body->setLinearVelocity(physics::ToBullet(velocity));
        Wake();
    }
}

Vec3 RigidBody::AngularVelocity() const {
    return _inWorld ? physics::FromBullet(_body->getAngularVelocity()) : Vec3(0.0f);
}

void RigidBody::SetAngularVelocity(Vec3 radiansPerSecond) {
    if (IsMoving()) {
        _body->setAngularVelocity(physics::ToBullet(radiansPerSecond));
        Wake();
    }
}

physics::Pose RigidBody::BodyPose() const {
    return physics::FromBullet(_body->getWorldTransform());
}

physics::Pose RigidBody::ObjectPose() const {
    if (!_inWorld) {
        return {GetTransform().Position(), GetTransform().Rotation()};
    }
    return BodyPose() * _offset.Inverse();
}

Vec3 RigidBody::Position() const {
    return ObjectPose().position;
}

Quat RigidBody::Rotation() const {
    return ObjectPose().rotation;
}

Vec3 RigidBody::WorldCenterOfMass() const {
    return _inWorld ? physics::FromBullet(_body->getCenterOfMassPosition()) : GetTransform().Position();
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
    if (!IsMoving()) {
        return;
    }
    switch (mode) {
        case ForceMode::Force:
            _pendingForce += force;
            break;
        case ForceMode::Acceleration:
            _pendingAcceleration += force;
            break;
        case ForceMode::Impulse:
            _body->applyCentralImpulse(physics::ToBullet(force));
            break;
        case ForceMode::VelocityChange:
            _body->setLinearVelocity(_body->getLinearVelocity() + physics::ToBullet(force));
            break;
    }
    Wake();
}

void RigidBody::AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode) {
    if (!IsMoving()) {
        return;
    }
    const Vec3 arm = worldPosition - WorldCenterOfMass();
    switch (mode) {
        case ForceMode::Force:
            _pendingForce += force;
            _pendingTorque += glm::cross(arm, force);
            break;
        case ForceMode::Acceleration:
            _pendingForce += force * _mass;
            _pendingTorque += glm::cross(arm, force * _mass);
            break;
        case ForceMode::Impulse:
            _body->applyImpulse(physics::ToBullet(force), physics::ToBullet(arm));
            break;
        case ForceMode::VelocityChange:
            _body->applyImpulse(physics::ToBullet(force * _mass), physics::ToBullet(arm));
            break;
    }
    Wake();
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
    if (!IsMoving()) {
        return;
    }
    switch (mode) {
        case ForceMode::Force:
            _pendingTorque += torque;
            break;
        case ForceMode::Acceleration:
            _pendingAngularAcceleration += torque;
            break;
        case ForceMode::Impulse:
            _body->applyTorqueImpulse(physics::ToBullet(torque));
            break;
        case ForceMode::VelocityChange:
            _body->setAngularVelocity(_body->getAngularVelocity() + physics::ToBullet(torque));
            break;
    }
    Wake();
}

void RigidBody::AddExplosionForce(float strength, Vec3 centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!IsMoving()) {
        return;
    }
    const Vec3 point = ClosestPoint(centre);
    const float distance = glm::length(point - centre);
    if (radius > 0.0f && distance > radius) {
        return;
    }
    const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    const Vec3 apparentCentre = centre - math::Up * upwardsModifier;
    Vec3 direction = math::SafeNormalize(point - apparentCentre);
    if (direction == Vec3(0.0f)) {
        // The blast sits at the point itself: push the body's centre away, or up when both coincide.
        direction = math::SafeNormalize(WorldCenterOfMass() - apparentCentre);
        if (direction == Vec3(0.0f)) {
            direction = math::Up;
        }
    }
    AddForceAtPosition(direction * (strength * falloff), point, mode);
}

Vec3 RigidBody::ClosestPoint(Vec3 worldPoint) const {
    Vec3 best = Position();
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const Collider* collider : _colliders) {
        const Vec3 candidate = collider->ClosestPoint(worldPoint);
        const float distance = glm::length(candidate - worldPoint);
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

bool RigidBody::IsSleeping() const {
    return IsMoving() && _body->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::Sleep() {
    if (IsMoving()) {
        _body->setLinearVelocity(btVector3(0, 0, 0));
        _body->setAngularVelocity(btVector3(0, 0, 0));
        _body->setActivationState(ISLAND_SLEEPING);
    }
}

void RigidBody::WakeUp() {
    Wake();
}

void RigidBody::Wake() {
    if (IsMoving()) {
        _body->activate(true);
    }
}

void RigidBody::ApplyPendingForces(float step) {
    const Vec3 zero(0.0f);
    if (_pendingForce == zero && _pendingTorque == zero && _pendingAcceleration == zero &&
        _pendingAngularAcceleration == zero) {
        return;
    }
    const btVector3 linear = physics::ToBullet(_pendingForce * _body->getInvMass() + _pendingAcceleration);
    const btVector3 angular = _body->getInvInertiaTensorWorld() * physics::ToBullet(_pendingTorque) +
                              physics::ToBullet(_pendingAngularAcceleration);
    _body->setLinearVelocity(_body->getLinearVelocity() + linear * _body->getLinearFactor() * step);
    _body->setAngularVelocity(_body->getAngularVelocity() + angular * _body->getAngularFactor() * step);
    _pendingForce = _pendingTorque = _pendingAcceleration = _pendingAngularAcceleration = zero;
}

}  // namespace platform
