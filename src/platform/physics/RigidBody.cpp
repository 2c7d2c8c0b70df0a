/*
 * Keeps a body's authored settings and acts on its Bullet body through `_state`, a record the
 * physics world owns. Settings are stored even while the body is out of the world, and most are
 * passed on at once when it is in. Calls that push, spin, wake or put to sleep do nothing unless
 * the body is moving. Lasting forces add up in the record until the next step spends them, while
 * impulses and velocity changes reach Bullet immediately.
 */
#include "platform/physics/RigidBody.h"

#include <array>
#include <limits>

#include <btBulletDynamicsCommon.h>

#include "platform/engine/Engine.h"
#include "platform/physics/BodyState.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderState.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

namespace {

constexpr std::array<std::string_view, 4> ForceModeNames{"Force", "Acceleration", "Impulse",
                                                         "VelocityChange"};
constexpr std::array<std::string_view, 2> DetectionModeNames{"Discrete", "ContinuousDynamic"};

}  // namespace

// The argument only selects the overload. The span points at constants with static storage, so it
// stays valid for the whole run.
std::span<const std::string_view> EnumValueNames(ForceMode) {
    return ForceModeNames;
}
std::span<const std::string_view> EnumValueNames(CollisionDetectionMode) {
    return DetectionModeNames;
}

// The fields are the authored settings; the properties are given a getter alone and are worked out
// from the body's current state when read.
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

RigidBody::RigidBody() = default;

// A set `_state` means the body joined at some time, even if it has left since, so there is a
// record to release. A body that never joined has nothing to drop.
RigidBody::~RigidBody() {
    if (_state != nullptr) {
        _physics.Joined()->Release(*this);
    }
}

// The record is made by the first join, so StateOf must come after Join. When Join yields no
// world, `_state` stays as it was.
void RigidBody::OnEnabled() {
    if (PhysicsWorld* world = _physics.Join(*this)) {
        _state = &world->StateOf(*this);
    }
}

// `_state` is kept, because the record outlives leaving; InWorld then turns false through the
// record's own flag.
void RigidBody::OnDisabled() {
    _physics.Leave(*this);
}

bool RigidBody::InWorld() const {
    return _state != nullptr && _state->inWorld;
}

// Builds a new list on each call, empty before the first join, so a caller may change the body's
// colliders while looping over the result.
std::vector<Collider*> RigidBody::Colliders() const {
    std::vector<Collider*> colliders;
    if (_state != nullptr) {
        for (const physics::ColliderState* collider : _state->colliders) {
            colliders.push_back(&collider->owner);
        }
    }
    return colliders;
}

// The guard for the calls below that change motion: once it holds, they use `_state` and its
// Bullet body without further checks.
bool RigidBody::IsMoving() const {
    return _state != nullptr && _state->IsMoving();
}

void RigidBody::SetMass(float kilograms) {
    _mass = kilograms;
    if (InWorld()) {
        _physics.Joined()->MotionSettingsChanged(*this);
    }
}

void RigidBody::SetDrag(float perSecond) {
    _drag = perSecond;
    if (InWorld()) {
        _physics.Joined()->MotionSettingsChanged(*this);
    }
}

void RigidBody::SetAngularDrag(float perSecond) {
    _angularDrag = perSecond;
    if (InWorld()) {
        _physics.Joined()->MotionSettingsChanged(*this);
    }
}

void RigidBody::SetUseGravity(bool use) {
    _useGravity = use;
    if (InWorld()) {
        _physics.Joined()->MotionSettingsChanged(*this);
        // A body that came to rest without gravity may be asleep, and would hang where it is if
        // only its settings changed.
        WakeUp();
    }
}

void RigidBody::SetKinematic(bool kinematic) {
    // Changed rebuilds the body's Bullet objects, so a call that changes nothing stops here.
    if (kinematic == _isKinematic) {
        return;
    }
    _isKinematic = kinematic;
    if (InWorld()) {
        _physics.Joined()->Changed(*this);
    }
}

// A negative limit becomes zero: -2 is stored as 0. The value goes into the field alone, with no
// call to the world.
void RigidBody::SetMaxAngularVelocity(float radiansPerSecond) {
    _maxAngularVelocity = std::max(radiansPerSecond, 0.0f);
}

// Reading asks only that the body is in the world, so a kinematic body answers too, while
// SetVelocity needs a moving one.
Vec3 RigidBody::Velocity() const {
    return InWorld() ? physics::FromBullet(_state->body->getLinearVelocity()) : Vec3(0.0f);
}

void RigidBody::SetVelocity(Vec3 velocity) {
    if (IsMoving()) {
        _state->body->setLinearVelocity(physics::ToBullet(velocity));
        // Setting a velocity in Bullet doesn't wake a sleeping body, which would otherwise stay
        // put.
        _state->Wake();
    }
}

Vec3 RigidBody::AngularVelocity() const {
    return InWorld() ? physics::FromBullet(_state->body->getAngularVelocity()) : Vec3(0.0f);
}

void RigidBody::SetAngularVelocity(Vec3 radiansPerSecond) {
    if (IsMoving()) {
        _state->body->setAngularVelocity(physics::ToBullet(radiansPerSecond));
        _state->Wake();
    }
}

// In the world the pose comes from the record, since the transform may lag behind Bullet until the
// waiting poses are written.
physics::Pose RigidBody::ObjectPose() const {
    if (!InWorld()) {
        return {GetTransform().Position(), GetTransform().Rotation()};
    }
    return _state->ObjectPose();
}

Vec3 RigidBody::Position() const {
    return ObjectPose().position;
}

Quat RigidBody::Rotation() const {
    return ObjectPose().rotation;
}

Vec3 RigidBody::WorldCenterOfMass() const {
    return InWorld() ? physics::FromBullet(_state->body->getCenterOfMassPosition())
                     : GetTransform().Position();
}

// The first two modes wait for the next step, so several calls before it add up. The other two
// show in Velocity at once: on a body of mass 2, an Impulse of 10 adds a speed of 5, a
// VelocityChange of 10 adds 10.
void RigidBody::AddForce(Vec3 force, ForceMode mode) {
    if (!IsMoving()) {
        return;
    }
    switch (mode) {
        case ForceMode::Force:
            _state->pendingForce += force;
            break;
        case ForceMode::Acceleration:
            _state->pendingAcceleration += force;
            break;
        case ForceMode::Impulse:
            _state->body->applyCentralImpulse(physics::ToBullet(force));
            break;
        case ForceMode::VelocityChange:
            _state->body->setLinearVelocity(_state->body->getLinearVelocity() + physics::ToBullet(force));
            break;
    }
    _state->Wake();
}

void RigidBody::AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode) {
    if (!IsMoving()) {
        return;
    }
    // Torque and Bullet's `applyImpulse` both take the arm from the centre of mass, not from the
    // object's position. An arm of (1, 0, 0) with a force of (0, 10, 0) gives a torque of (0, 0,
    // 10).
    const Vec3 arm = worldPosition - WorldCenterOfMass();
    switch (mode) {
        case ForceMode::Force:
            _state->pendingForce += force;
            _state->pendingTorque += glm::cross(arm, force);
            break;
        // Turned into a force with the mass at the time of the call, so that the push and its
        // torque match: mass 2 and acceleration 3 give a force of 6.
        case ForceMode::Acceleration:
            _state->pendingForce += force * _mass;
            _state->pendingTorque += glm::cross(arm, force * _mass);
            break;
        case ForceMode::Impulse:
            _state->body->applyImpulse(physics::ToBullet(force), physics::ToBullet(arm));
            break;
        // Bullet divides an impulse by the mass, so multiplying first leaves the asked change in
        // the centre's velocity; the spin still depends on the body's inertia.
        case ForceMode::VelocityChange:
            _state->body->applyImpulse(physics::ToBullet(force * _mass), physics::ToBullet(arm));
            break;
    }
    _state->Wake();
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
    if (!IsMoving()) {
        return;
    }
    switch (mode) {
        case ForceMode::Force:
            _state->pendingTorque += torque;
            break;
        case ForceMode::Acceleration:
            _state->pendingAngularAcceleration += torque;
            break;
        // An impulse goes through the body's inertia, so the same value spins a bulkier body less;
        // VelocityChange below adds straight to the spin.
        case ForceMode::Impulse:
            _state->body->applyTorqueImpulse(physics::ToBullet(torque));
            break;
        case ForceMode::VelocityChange:
            _state->body->setAngularVelocity(_state->body->getAngularVelocity() + physics::ToBullet(torque));
            break;
    }
    _state->Wake();
}

void RigidBody::AddExplosionForce(float strength, Vec3 centre, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!IsMoving()) {
        return;
    }
    const Vec3 point = ClosestPoint(centre);
    const float distance = glm::length(point - centre);
    // A radius of zero or less means no limit and full strength. Otherwise strength fades linearly
    // to zero at the edge: strength 100, radius 10 and distance 4 give 60.
    if (radius > 0.0f && distance > radius) {
        return;
    }
    const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    // Lowering the centre tilts the push upwards, while range and falloff still use the real one.
    // For a point 3 units beside the centre and a modifier of 4, the direction is 0.6 sideways and
    // 0.8 up.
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

// Without colliders the answer is the body's position. Otherwise the nearest candidate wins, and
// on a tie the earlier collider in the list.
Vec3 RigidBody::ClosestPoint(Vec3 worldPoint) const {
    Vec3 best = Position();
    float bestDistance = std::numeric_limits<float>::infinity();
    // Gives the loop an empty list to walk when the body has no record yet.
    const std::vector<physics::ColliderState*> none;
    for (const physics::ColliderState* collider : _state != nullptr ? _state->colliders : none) {
        const Vec3 candidate = collider->owner.ClosestPoint(worldPoint);
        const float distance = glm::length(candidate - worldPoint);
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

bool RigidBody::IsSleeping() const {
    return IsMoving() && _state->body->getActivationState() == ISLAND_SLEEPING;
}

// The velocities are cleared first because Bullet keeps them through sleep, and the body would
// move off with them on waking.
void RigidBody::Sleep() {
    if (IsMoving()) {
        _state->body->setLinearVelocity(btVector3(0, 0, 0));
        _state->body->setAngularVelocity(btVector3(0, 0, 0));
        _state->body->setActivationState(ISLAND_SLEEPING);
    }
}

void RigidBody::WakeUp() {
    if (IsMoving()) {
        _state->Wake();
    }
}

}  // namespace platform
