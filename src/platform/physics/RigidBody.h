#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"
#include "platform/physics/PhysicsMath.h"
#include "platform/physics/PhysicsProxy.h"

class btCompoundShape;
class btRigidBody;

namespace platform {

class CharacterJoint;
class Collider;
class PhysicsWorld;

namespace physics {
class ContactTracker;
class SimulationWorld;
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

    bool InWorld() const { return _inWorld; }
    // The colliders that give the body its shape, in the order they joined.
    const std::vector<Collider*>& Colliders() const { return _colliders; }

    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class CharacterJoint;
    friend class PhysicsWorld;
    friend class physics::ContactTracker;
    friend class physics::SimulationWorld;

    // The parent version of a body whose last reading was not composed from its parent body's.
    static constexpr std::uint64_t NotComposed = ~std::uint64_t{0};

    // The object's world pose as the physics world holds it, and that of the Bullet body (the frame
    // of its shape).
    physics::Pose ObjectPose() const;
    physics::Pose BodyPose() const;
    bool IsMoving() const { return _inWorld && !_isKinematic; }
    void ApplyPendingForces(float step);
    void Wake();

    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    CollisionDetectionMode _collisionDetection = CollisionDetectionMode::Discrete;
    float _maxAngularVelocity = 7.0f;

    // What each step reads of every body, kept together: whether it is still, and where it was.
    bool _inWorld = false;
    bool _readingChanged = true;
    bool _plainShape = false;  // every collider on the body's own object, none a trigger
    bool _awakeAtStepStart = false;
    int _depth = 0;  // parents above the object: poses are written parents first
    std::uint64_t _readInStep = 0;
    // Advances whenever a reading finds the pose or scale changed, so that the bodies below can tell
    // whether this one moved since they were read, however many readings lie between.
    std::uint64_t _readingVersion = 0;
    // The body on the object's parent (if any), whose reading saves walking the rest of the way up,
    // and its version when this body was composed from it.
    const Transform* _parentTransform = nullptr;
    RigidBody* _parentBody = nullptr;
    std::uint64_t _parentVersionRead = NotComposed;
    Vec3 _readLocalPosition{0.0f};
    Quat _readLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 _readLocalScale{0.0f};
    physics::PhysicsProxy _proxy;
    physics::WorldReading _reading;  // the object's world pose of the current step

    PhysicsWorld* _world = nullptr;
    std::unique_ptr<btRigidBody> _body;
    std::unique_ptr<btCompoundShape> _compound;
    std::vector<Collider*> _colliders;
    std::vector<Collider*> _solid;  // the colliders in the body's own shape, in its child order
    physics::Pose _offset;          // the body frame in the object's frame
    physics::Pose _written;         // the object's world pose as the world last left it
    Vec3 _velocityAtStepStart{0.0f};
    Vec3 _angularVelocityAtStepStart{0.0f};
    Vec3 _pendingForce{0.0f};
    Vec3 _pendingTorque{0.0f};
    Vec3 _pendingAcceleration{0.0f};
    Vec3 _pendingAngularAcceleration{0.0f};
    float _smallestHalfSize = 0.0f;  // of the body's colliders, world units; a step moving less is not swept
};

}  // namespace platform
