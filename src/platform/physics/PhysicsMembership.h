#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physics/PhysicsJoints.h"
#include "platform/physics/PhysicsMath.h"
#include "platform/physics/PhysicsSettings.h"

namespace platform {

class Collider;
class Log;
class RigidBody;

namespace physics {

class SimulationWorld;
struct BodyState;
struct ColliderState;

// Who is in the physics world, and their Bullet objects. It keeps a record of every rigid body,
// collider and joint from its first join until the component is destroyed, files each live collider
// with the nearest live body above it (or as static), and builds a body's Bullet objects whole from
// its colliders whenever its shape or kind changes. It owns the scene's Bullet world.
class PhysicsMembership {
public:
    PhysicsMembership(const PhysicsSettings& settings, Log& log);
    ~PhysicsMembership();
    PhysicsMembership(const PhysicsMembership&) = delete;
    PhysicsMembership& operator=(const PhysicsMembership&) = delete;

    SimulationWorld& Simulation() { return *_simulation; }
    PhysicsJoints& Joints() { return _joints; }
    // The live bodies, parents before children, then in join order; the step keeps the order.
    std::vector<BodyState*>& Bodies() { return _bodies; }
    const std::vector<ColliderState*>& Statics() const { return _statics; }
    // Advances whenever a body joins, leaves or is rebuilt, so that the step's list of the dynamic
    // bodies knows it is stale.
    std::uint64_t RosterVersion() const { return _rosterVersion; }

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

    // Bullet objects of a body: taken out and put back whole whenever its shape or kind changes.
    void Rebuild(BodyState& body);
    // The colliders' sizes changed with their objects' scale: the shape is refitted in place.
    void Resize(BodyState& body);
    void ApplyMotionSettings(BodyState& body);
    void PlaceTriggers(BodyState& body);
    // A static collider filed anew (its layer or kind changed).
    void Refile(ColliderState& collider);
    // Every member moves into a fresh Bullet world.
    void RebuildSimulation();

private:
    // The nearest live body above a collider, other than `leaving`.
    BodyState* NearestBody(const Collider& collider, const BodyState* leaving) const;
    void Attach(ColliderState& collider, BodyState& body);
    void Detach(ColliderState& collider);
    void AddStatic(ColliderState& collider);
    void RemoveStatic(ColliderState& collider);
    void InsertStatic(ColliderState& collider);
    // Every collider below the joining body that now belongs to it moves over from its former owner.
    void Adopt(BodyState& body);
    void Withdraw(BodyState& body);
    void Insert(BodyState& body);
    void InsertTriggers(BodyState& body, const Pose& objectPose);
    // What the step needs of the body's shape: its thinnest half size, and whether it is plain.
    void MeasureShape(BodyState& body);

    const PhysicsSettings& _settings;
    std::unique_ptr<SimulationWorld> _simulation;
    std::unordered_map<const RigidBody*, std::unique_ptr<BodyState>> _bodyStates;
    std::unordered_map<const Collider*, std::unique_ptr<ColliderState>> _colliderStates;
    std::vector<BodyState*> _bodies;
    std::vector<ColliderState*> _statics;
    PhysicsJoints _joints;
    std::uint32_t _nextId = 1;
    std::uint64_t _rosterVersion = 0;
};

}  // namespace physics
}  // namespace platform
