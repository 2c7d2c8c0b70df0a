#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/engine/EngineService.h"
#include "platform/core/LayerMask.h"
#include "platform/math/Math.h"
#include "platform/physics/PhysicsSettings.h"

class btDiscreteDynamicsWorld;
class btRigidBody;

namespace platform {

class CharacterJoint;
class Collider;
class Engine;
class RigidBody;
class Scene;

namespace physics {
class ContactTracker;
class SimulationWorld;
struct ContactEvent;
struct WorldReading;
}  // namespace physics

// The nearest thing a ray met.
struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};      // unit, out of the surface that was hit
    float distance = 0.0f;  // world units from the ray's origin
    Collider* collider = nullptr;
};

// Whether a query reports trigger colliders: as the physics settings say, never, or always.
enum class TriggerQuery { UseSettings, Ignore, Collide };

// The physics of the running scene: a fresh Bullet world for every scene (objects kept across loads
// move into it), filled by the live rigid bodies, colliders and joints.
//
// Each fixed step, after the every-physics-step calls: kinematic bodies take their transforms'
// poses (and transforms moved by code teleport dynamic bodies), forces gathered since the last step
// are applied, one Bullet step of the fixed length runs, joints pulled apart are projected back,
// dynamic bodies write their poses to their transforms (parents first), then contact-begin and
// trigger-enter callbacks go out: for each pair that began, in order of the colliders' join order,
// to the live behaviours of each side's object and of its body's object when that differs, first
// side first. A pair of two static or kinematic sides is never reported. Callbacks may change the
// world: a pair whose collider left the world in an earlier callback of the step is no longer
// delivered; every other pair still is.
//
// Queries see the world as the last step left it, with every change made since.
class PhysicsWorld : public EngineService {
public:
    static constexpr float Unlimited = std::numeric_limits<float>::infinity();

    PhysicsWorld(Engine& engine, PhysicsSettings settings);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The nearest collider on the layers of `mask` along the ray, within `maxDistance` world units
    // of `origin`. Colliders the origin lies inside are not hit. False, leaving `hit` as it was,
    // when nothing is met.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, RaycastHit& hit,
                 TriggerQuery triggers = TriggerQuery::UseSettings);
    // Every collider on the layers of `mask` that overlaps or touches the ball, in join order.
    std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, LayerMask mask = LayerMask::All(),
                                         TriggerQuery triggers = TriggerQuery::UseSettings);
    // The same into a list the caller keeps, so that repeated queries allocate nothing.
    void OverlapSphere(Vec3 centre, float radius, LayerMask mask, std::vector<Collider*>& found,
                       TriggerQuery triggers = TriggerQuery::UseSettings);

    // World units per second squared.
    Vec3 Gravity() const { return _settings.gravity; }
    void SetGravity(Vec3 gravity);
    bool QueriesHitTriggers() const { return _settings.queriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { _settings.queriesHitTriggers = hit; }
    bool LayersCollide(int a, int b) const { return _settings.LayersCollide(a, b); }
    const PhysicsSettings& Settings() const { return _settings; }

    std::size_t BodyCount() const { return _bodies.size(); }
    std::size_t StaticColliderCount() const { return _statics.size(); }
    // The Bullet world of this scene, for tools that measure it (the benchmark steps it alone).
    btDiscreteDynamicsWorld& NativeWorld();

    // The new scene gets a fresh Bullet world; what was kept across the load moves into it.
    void SceneBuilt(Scene& scene) override;
    void OnPhysicsStep(float fixedDeltaTime) override;

private:
    friend class CharacterJoint;
    friend class Collider;
    friend class RigidBody;

    void Join(Collider& collider);
    void Leave(Collider& collider);
    void Changed(Collider& collider);
    void Join(RigidBody& body);
    void Leave(RigidBody& body);
    void Changed(RigidBody& body);
    void MotionSettingsChanged(RigidBody& body);
    void Join(CharacterJoint& joint);
    void Leave(CharacterJoint& joint);

    // Membership: the nearest live body above a collider, and moving colliders between owners.
    RigidBody* NearestBody(const Collider& collider, const RigidBody* leaving) const;
    void Attach(Collider& collider, RigidBody* body);
    void Detach(Collider& collider);
    void AddStatic(Collider& collider);
    void RemoveStatic(Collider& collider);

    // Bullet objects of a body: taken out and put back whole whenever its shape or kind changes.
    void Withdraw(RigidBody& body);
    void Rebuild(RigidBody& body);
    void Insert(RigidBody& body);
    // The colliders' sizes changed with their objects' scale: the shape is refitted in place.
    void Resize(RigidBody& body);
    void ApplyMotionSettings(RigidBody& body);
    // What the step needs of the body's shape: its thinnest half size, and whether it is plain.
    void MeasureShape(RigidBody& body);
    void PlaceTriggers(RigidBody& body);
    void InsertStatic(Collider& collider);

    // Joints hold while both bodies are in the world and one of them moves.
    void UpdateJoint(CharacterJoint& joint);
    void ReleaseJoint(CharacterJoint& joint);
    void UpdateJointsOf(const RigidBody& body);
    void ProjectJoints();

    void RebuildSimulation();
    void PrepareBodies(float step);
    // Forces, continuous detection and the step-start state of a dynamic body.
    void PrepareMoving(RigidBody& body, float step);
    const std::vector<RigidBody*>& MovingBodies();
    void WritePoses();
    void SortByDepth();
    // The body's object's world reading now, composed from its parent body's when that was read in
    // this step (parents are read first).
    const physics::WorldReading& Read(RigidBody& body);
    void Deliver(const physics::ContactEvent& event, bool firstSide);

    Engine& _engine;
    PhysicsSettings _settings;
    std::unique_ptr<physics::SimulationWorld> _simulation;
    std::unique_ptr<physics::ContactTracker> _contacts;
    std::vector<RigidBody*> _bodies;  // parents before children, then in join order
    std::vector<RigidBody*> _moving;  // the dynamic ones, in the same order, rebuilt when stale
    bool _movingStale = true;
    std::vector<Collider*> _statics;
    std::vector<btRigidBody*> _continuous;  // the dynamic continuous bodies of the current step
    std::vector<CharacterJoint*> _joints;
    std::vector<CharacterJoint*> _holdingJoints;  // in the order they took hold
    std::uint32_t _nextId = 1;
    std::uint64_t _step = 0;  // counts the steps that read every body
    // The engine's placement changes when every body's reading was last known to hold; a body
    // joining, leaving or changing kind forgets it.
    static constexpr std::uint64_t NeverRead = ~std::uint64_t{0};
    std::uint64_t _placementsRead = NeverRead;
};

// The physics world of an engine with the physics layer installed.
PhysicsWorld& Physics(Engine& engine);

}  // namespace platform
