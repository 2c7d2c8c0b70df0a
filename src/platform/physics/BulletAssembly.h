#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/PhysicsMath.h"
#include "platform/physics/PhysicsSettings.h"

class btCompoundShape;

namespace platform::physics {

class PhysicsJoints;
class SimulationWorld;
struct BodyState;
struct ColliderState;

// The Bullet side of the physics world's members: it owns the scene's Bullet world and builds,
// places and takes out each member's Bullet objects. A body's objects are taken out and put back
// whole whenever its shape or kind changes; its joints let go while it is out.
class BulletAssembly {
public:
    BulletAssembly(const PhysicsSettings& settings, PhysicsJoints& joints);
    ~BulletAssembly();
    BulletAssembly(const BulletAssembly&) = delete;
    BulletAssembly& operator=(const BulletAssembly&) = delete;

    SimulationWorld& Simulation() { return *_simulation; }
    // Counts the bodies put into Bullet, so that lists of them know when they are stale.
    std::uint64_t Insertions() const { return _insertions; }

    void InsertStatic(ColliderState& collider);
    void RemoveStatic(ColliderState& collider);
    // A static collider filed anew (its layer or kind changed).
    void Refile(ColliderState& collider);
    // A body's trigger collider leaves with its own Bullet object.
    void RemoveTrigger(ColliderState& collider);

    // Whether the body's Bullet objects are in the world.
    bool Built(const BodyState& body) const;
    void Insert(BodyState& body);
    void Withdraw(BodyState& body);
    void Rebuild(BodyState& body);
    // The colliders' sizes changed with their objects' scale: the shape is refitted in place.
    void Resize(BodyState& body);
    void ApplyMotionSettings(BodyState& body);
    void PlaceTriggers(BodyState& body);
    // Every member moves into a fresh Bullet world.
    void MoveIntoFreshWorld(const std::vector<BodyState*>& bodies,
                            const std::vector<ColliderState*>& statics);

private:
    void InsertTriggers(BodyState& body, const Pose& objectPose);
    // The body's own compound shape, without children, for a body out of the world.
    static btCompoundShape& EmptiedCompound(BodyState& body);
    // What the step needs of the body's shape: its thinnest half size, and whether it is plain.
    void MeasureShape(BodyState& body);

    const PhysicsSettings& _settings;
    std::unique_ptr<SimulationWorld> _simulation;
    PhysicsJoints& _joints;
    std::uint64_t _insertions = 0;
};

}  // namespace platform::physics
