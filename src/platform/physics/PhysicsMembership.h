#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physics/BulletAssembly.h"
#include "platform/physics/PhysicsJoints.h"
#include "platform/physics/PhysicsSettings.h"

namespace platform {

class Collider;
class Component;
class Log;
class RigidBody;
class SceneObject;
class Transform;

namespace physics {

class SimulationWorld;
struct BodyState;
struct ColliderState;

// Who is in the physics world. It keeps a record of every rigid body, collider and joint from its
// first join until the component is destroyed, files each live collider with the nearest live body
// above it (or as static), and has the body's Bullet objects rebuilt whole from its colliders
// whenever they change (BulletAssembly, which owns the scene's Bullet world).
class PhysicsMembership {
public:
    PhysicsMembership(const PhysicsSettings& settings, Log& log);
    ~PhysicsMembership();
    PhysicsMembership(const PhysicsMembership&) = delete;
    PhysicsMembership& operator=(const PhysicsMembership&) = delete;

    SimulationWorld& Simulation() { return _assembly.Simulation(); }
    BulletAssembly& Assembly() { return _assembly; }
    PhysicsJoints& Joints() { return _joints; }
    // The live bodies, parents before children, then in join order; the step keeps the order.
    std::vector<BodyState*>& Bodies() { return _bodies; }
    const std::vector<ColliderState*>& Statics() const { return _statics; }
    // Advances whenever a body joins, leaves or is rebuilt, so that the step's list of the dynamic
    // bodies knows it is stale.
    bool HasAwaitingBodies() const { return !_awaiting.empty(); }
    // The first body in the world among the object's components; nullptr when none.
    BodyState* BodyOn(const SceneObject& object) const { return LiveBodyOn(object, nullptr); }
    std::uint64_t RosterVersion() const { return _leaves + _assembly.Insertions(); }

    // Records live from a component's first join until Release; the component holds on to its own.
    BodyState& StateOf(RigidBody& body);
    ColliderState& StateOf(Collider& collider);
    // The record of a body that has joined at least once; nullptr for one that never has.
    BodyState* FindState(const RigidBody& body) const;

    void Join(Collider& collider);
    void Leave(Collider& collider);
    void Release(Collider& collider);
    // The collider became or stopped being a trigger.
    void Changed(Collider& collider);
    void Join(RigidBody& body);
    void Leave(RigidBody& body);
    void Release(RigidBody& body);
    // The body became or stopped being kinematic.
    void Changed(RigidBody& body);

    // Every member moves into a fresh Bullet world.
    void RebuildSimulation();
    // Builds the bodies that joined waiting for colliders of their object still to come and are
    // not built yet; the step calls it first.
    void BuildAwaitingBodies();

private:
    // The nearest live body above a collider, other than `leaving`.
    BodyState* NearestBody(const Collider& collider, const BodyState* leaving) const;
    // The first live body among the object's components, other than `leaving`.
    BodyState* LiveBodyOn(const SceneObject& object, const BodyState* leaving) const;
    void Attach(ColliderState& collider, BodyState& body);
    // Colliders on the body's own object that are coming to life after it in the same activation.
    bool CollidersArriving(const BodyState& body) const;
    void Detach(ColliderState& collider);
    void AddStatic(ColliderState& collider);
    void RemoveStatic(ColliderState& collider);
    // Every collider below the joining body that now belongs to it moves over from its former owner.
    void Adopt(BodyState& body);
    // Notes the object's colliders that the body takes over; false when the object holds a live body
    // of its own, whose colliders and everything below stay where they are.
    bool AdoptFrom(const SceneObject& object, const BodyState& body, bool bodysOwnObject);

    // The record of a body or of a collider (never both), keyed by the component as a Component, so
    // that a walk over an object's components finds its bodies and colliders by address with one
    // lookup each, without casting every component to learn its kind.
    struct Member {
        std::unique_ptr<BodyState> body;
        std::unique_ptr<ColliderState> collider;
    };
    const Member* FindMember(const Component& component) const;

    std::unordered_map<const Component*, Member> _members;
    std::vector<BodyState*> _bodies;
    std::vector<ColliderState*> _statics;
    PhysicsJoints _joints;
    BulletAssembly _assembly;
    std::uint32_t _nextId = 1;
    std::uint64_t _leaves = 0;  // bodies that left; with the assembly's insertions, the roster version
    // Working lists of Adopt and Leave, kept between calls: bullets and hit effects join and leave
    // every few frames, and once these lists have reached their size that allocates nothing.
    std::vector<ColliderState*> _adopted;
    std::vector<const Transform*> _pending;
    std::vector<ColliderState*> _leaving;
    std::vector<BodyState*> _awaiting;  // joined bodies built once their object's colliders arrive
};

}  // namespace physics
}  // namespace platform
