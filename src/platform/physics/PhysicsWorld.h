#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "platform/core/LayerMask.h"
#include "platform/engine/EngineService.h"
#include "platform/math/Math.h"
#include "platform/physics/PhysicsSettings.h"

class btDiscreteDynamicsWorld;

namespace platform {

class Joint;
class Collider;
class Engine;
class RigidBody;
class Scene;

namespace physics {
class ContactDispatcher;
class PhysicsMembership;
class PhysicsQueries;
class PhysicsStepper;
struct BodyState;
struct ColliderState;
struct JointState;
}  // namespace physics

// One Bullet step as the physics layer asks for it.
struct BulletStep {
    float length = 0.0f;  // simulated seconds
    // Seconds a body resting through the step counts toward falling asleep: the real time the step
    // stands for (its length over the time scale), so that still bodies fall asleep after the same
    // real time in slow motion as at full speed.
    float sleepClock = 0.0f;
};

// Told of each Bullet step of the running scene's world, just before and just after Bullet's own
// step: for tools that time Bullet's share of a frame or record what it was asked to step.
class PhysicsStepObserver {
public:
    virtual void BeforeBulletStep(btDiscreteDynamicsWorld& world, const BulletStep& step) = 0;
    virtual void AfterBulletStep(btDiscreteDynamicsWorld& world, const BulletStep& step) = 0;

protected:
    ~PhysicsStepObserver() = default;
};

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
// move into it), filled by the live rigid bodies, colliders and joints. The components keep their
// authored settings; the world keeps a record of each (its Bullet objects and per-step state) from
// its first join until the component is destroyed, in parts: who is in the world and their Bullet
// objects (PhysicsMembership, with PhysicsJoints), the step (PhysicsStepper), the contact callbacks
// (ContactDispatcher) and the queries (PhysicsQueries).
//
// Each fixed step, after the every-physics-step calls: kinematic bodies take their transforms'
// poses (and transforms moved by code teleport dynamic bodies), forces gathered since the last step
// are applied, one Bullet step of the fixed length runs, joints pulled apart are projected back,
// dynamic bodies write their poses to their transforms (parents first), then contact-begin and
// trigger-enter callbacks go out: for each pair that began, in order of the colliders' join order,
// to the live behaviours of each side's object and of its body's object when that differs, first
// side first. A pair of two static or kinematic sides is never reported. Callbacks may change the
// world: a pair whose collider left the world in the callbacks of an earlier pair of the step is no
// longer delivered; every other pair still is, to both its sides (a side whose behaviours are no
// longer live hears nothing).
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

    std::size_t BodyCount() const;
    std::size_t StaticColliderCount() const;
    // The Bullet world of this scene, for tools that measure it (the benchmark steps it alone).
    btDiscreteDynamicsWorld& NativeWorld();
    // One observer at most, kept across scene loads; null stops the observing.
    void ObserveSteps(PhysicsStepObserver* observer);

    // The new scene gets a fresh Bullet world; what was kept across the load moves into it.
    void SceneBuilt(Scene& scene) override;
    void OnPhysicsStep(float fixedDeltaTime) override;
    void CompleteSteps() override;

    // Membership, for the components: each joins while it is live and leaves when it stops being
    // live; Release, from its destructor, also drops the world's record of it. A component's record
    // lives from its first join until Release.
    void Join(RigidBody& body);
    void Leave(RigidBody& body);
    void Release(RigidBody& body);
    physics::BodyState& StateOf(RigidBody& body);
    // The body became or stopped being kinematic: its Bullet objects are rebuilt.
    void Changed(RigidBody& body);
    // Mass, drag or gravity use changed.
    void MotionSettingsChanged(RigidBody& body);
    void Join(Collider& collider);
    void Leave(Collider& collider);
    void Release(Collider& collider);
    physics::ColliderState& StateOf(Collider& collider);
    // The collider became or stopped being a trigger.
    void Changed(Collider& collider);
    void Join(Joint& joint);
    void Leave(Joint& joint);
    void Release(Joint& joint);
    physics::JointState& StateOf(Joint& joint);

private:
    PhysicsSettings _settings;
    std::unique_ptr<physics::PhysicsMembership> _membership;
    std::unique_ptr<physics::PhysicsStepper> _stepper;
    std::unique_ptr<physics::ContactDispatcher> _contacts;
    std::unique_ptr<physics::PhysicsQueries> _queries;
};

// The physics world of an engine with the physics layer installed.
PhysicsWorld& Physics(Engine& engine);

}  // namespace platform
