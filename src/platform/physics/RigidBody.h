#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/ServiceMembership.h"
#include "platform/data/TypeRegistry.h"
#include "platform/physics/PhysicsMath.h"

namespace platform {

class Collider;
class PhysicsWorld;

namespace physics {
struct BodyState;
}  // namespace physics

// How a force, torque or explosion acts on a body:
//   Force           newtons (torque: newton metres), spread over the next step: Δv = F / m · step
//   Acceleration    units per second squared, over the next step, whatever the mass: Δv = a · step
//   Impulse         newton seconds, at once: Δv = J / m
//   VelocityChange  units per second (torque: radians per second), at once, whatever the mass
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Discrete: contacts are found at the poses of each step, so a body that moves more than its own
// size in one step may pass through a thin collider. ContinuousDynamic: a step that moves the body
// more than half its thinnest half size is swept against the world; the body stops at what it would
// hit, and everything it sweeps through (triggers too) is reported. For fast, small bodies such as
// projectiles.
enum class CollisionDetectionMode { Discrete, ContinuousDynamic };

std::span<const std::string_view> EnumValueNames(ForceMode);
std::span<const std::string_view> EnumValueNames(CollisionDetectionMode);

// A rigid body on a scene object; the colliders on its object and on descendants without a body
// of their own give its shape. A dynamic body moves under gravity, forces and contacts and writes
// its pose to its transform after each step; a kinematic body follows its transform (set by
// animation or code) at every step and pushes dynamic bodies without being pushed. A transform moved
// by code teleports a dynamic body, keeping its velocity.
//
// Angular quantities are in radians per second at this interface, like the physics they feed.
// Velocities read and write only while the body is in the world; it leaves the world (at rest)
// when it stops being live, and comes back at rest at its object's pose.
class RigidBody : public Behaviour {
public:
    static void Reflect(TypeBuilder<RigidBody>& type);

    RigidBody();
    ~RigidBody() override;

    float Mass() const { return _mass; }
    void SetMass(float kilograms);
    // Exponential decay rates, per second: a free body's speed falls by e^(-drag · t).
    float Drag() const { return _drag; }
    void SetDrag(float perSecond);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float perSecond);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool use);

    bool IsKinematic() const { return _isKinematic; }
    // Takes effect at once for queries and at the next step for motion, keeping the velocity: a
    // kinematic body made dynamic falls from where its transform is, with the speed it was moved at.
    void SetKinematic(bool kinematic);
    CollisionDetectionMode DetectionMode() const { return _collisionDetection; }
    void SetDetectionMode(CollisionDetectionMode mode) { _collisionDetection = mode; }
    // Radians per second; enforced after each step. The largest float lifts the cap.
    float MaxAngularVelocity() const { return _maxAngularVelocity; }
    void SetMaxAngularVelocity(float radiansPerSecond);

    // World units per second. Writes wake a sleeping body; a kinematic body ignores them.
    Vec3 Velocity() const;
    void SetVelocity(Vec3 velocity);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 radiansPerSecond);
    // The pose the physics world holds for the body's object (its transform's, after a step).
    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 WorldCenterOfMass() const;

    // Forces and torques in world axes. Each wakes a sleeping body; a kinematic one ignores them.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // A blast at `centre`: zero beyond `radius` (any distance when the radius is 0 or less), and
    // `strength` × (1 − distance / radius) at the body's point nearest the centre, pushing that
    // point straight away from the centre. `upwardsModifier` lowers the apparent centre by that many
    // units, so the push lifts the body.
    void AddExplosionForce(float strength, Vec3 centre, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);
    // The point of the body's colliders nearest `worldPoint`; the body's position when it has none.
    Vec3 ClosestPoint(Vec3 worldPoint) const;

    // A resting body falls asleep after a while and costs nothing until a touch or a push wakes it.
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    bool InWorld() const;
    // The colliders that give the body its shape, in the order they joined.
    std::vector<Collider*> Colliders() const;

    void OnEnabled() override;
    void OnDisabled() override;

private:
    physics::Pose ObjectPose() const;
    bool IsMoving() const;

    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    CollisionDetectionMode _collisionDetection = CollisionDetectionMode::Discrete;
    float _maxAngularVelocity = 7.0f;

    ServiceMembership<PhysicsWorld, RigidBody> _physics;
    physics::BodyState* _state = nullptr;  // the world's record of this body, from its first join
};

}  // namespace platform
