#pragma once

#include <memory>
#include <vector>

#include "platform/physics/PhysicsMath.h"
#include "platform/physics/PhysicsProxy.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsWorld.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btCollisionShape;
class btCollisionWorld;
class btDiscreteDynamicsWorld;
class btRigidBody;
class btSequentialImpulseConstraintSolver;

namespace platform::physics {

class CollisionConfiguration;
struct ColliderState;

// A collider that a continuous body's sweep met during the last step.
struct SweepHit {
    ColliderState* swept = nullptr;
    ColliderState* other = nullptr;
    Vec3 point{0.0f};   // on the other collider's surface
    Vec3 normal{0.0f};  // out of the other collider, toward the swept one
    bool trigger = false;
};

// One scene's Bullet world and the rules this layer adds to it. Internal to the physics layer.
//
// Pairs are filtered here, in one place, for the broadphase and for the sweeps: two colliders may
// touch when their layers collide, at least one of them belongs to a dynamic body, and they do not
// belong to the same body. Each step integrates itself: angular speeds are capped first, then every
// continuous body that moves far enough sweeps its colliders over the step's motion against the poses
// at the step's start; a solid hit stops the body at the point of impact, just inside the surface so
// that the next step's contact takes over, and every hit is kept for the contact report.
class SimulationWorld {
public:
    explicit SimulationWorld(const PhysicsSettings& settings);
    ~SimulationWorld();
    SimulationWorld(const SimulationWorld&) = delete;
    SimulationWorld& operator=(const SimulationWorld&) = delete;

    btDiscreteDynamicsWorld& World() { return *_world; }
    btCollisionDispatcher& Dispatcher() { return *_dispatcher; }
    // One Bullet step; the bodies in `continuous` (dynamic, awake or not) sweep.
    void Step(const BulletStep& step, const std::vector<btRigidBody*>& continuous);
    const std::vector<SweepHit>& SweepHits() const { return _sweepHits; }

    bool MayTouch(const PhysicsProxy& a, const PhysicsProxy& b) const;
    int GroupOf(int layer) const { return static_cast<int>(1u << layer); }
    int MaskOf(int layer) const { return static_cast<int>(_settings.collisionMatrix[layer]); }

    static PhysicsProxy& ProxyOf(const btCollisionObject& object);
    // The collider behind a contact on `object`; `child` is the child shape of a compound body.
    static ColliderState* ColliderOf(const btCollisionObject& object, int child);
    static bool IsTriggerObject(const btCollisionObject& object);
    // Half the thinnest side of the shape's box, in world units.
    static float SmallestHalfSize(const btCollisionShape& shape);
    // Bullet's own bounds update, but a resting kinematic body's unchanged bounds are filed again at
    // each step. Bullet's broadphase files an object it has not re-bounded for two steps among the
    // still ones, and files it back the next time it is re-bounded, searching both trees for new
    // pairs; a kinematic body the layer rests between the moves its animation makes once a frame
    // (slow motion steps about seven times a frame) would make that trip every frame. Kept among the
    // moving objects, a move within its bounds' margin costs one containment test.
    static void UpdateBounds(btCollisionWorld& world);
    // What an island's bodies showed of their rest in a step, by the island's tag.
    struct IslandRest {
        int bodies = 0;       // its dynamic bodies
        int rested = 0;       // of which asleep or still for their whole rest
        bool settled = true;  // every one of them still for at least the settling time
    };
    // Bullet's sleep test with this layer's delay: a dynamic body still through a step (its centre
    // under its linear sleeping threshold and its spin under its angular one) adds the step's sleep
    // clock to its rest time, and any motion sets that back to zero; past the rest the step's time
    // scale asks for it is ready to sleep, and an island sleeps in the step all its bodies are ready
    // at once. An island of which at least half the bodies have rested their whole rest, and every
    // other one has stayed still for the settling time, is ready at once (see `SettleDelay`). A
    // sleeping body is held still. `islands` is scratch room, kept by the caller between steps.
    static void UpdateActivation(btDiscreteDynamicsWorld& world, const BulletStep& step,
                                 std::vector<IslandRest>& islands);
    // Real seconds a body must stay still before it may sleep: a dead ragdoll lying on the floor
    // stops costing the solver within a fraction of its lifetime, while one still for this long
    // under the thresholds below barely moves (see `SleepingSpeed`).
    static constexpr float SleepDelay = 0.5f;
    // Simulated seconds a body must stay still as well, so that slow motion, where little happens in
    // a real second, puts nothing to sleep in mid-flight: a body thrown up stays under
    // `SleepingSpeed` for 2 · 0.5 / 9.81 ≈ 0.1 s at the top of its flight.
    static constexpr float SimulatedRest = 0.2f;
    // Real seconds of rest a body needs at the step's time scale.
    static float RestBeforeSleep(const BulletStep& step);
    // Real seconds a body must stay still before its island's rest may stand for its own. A dead
    // ragdoll's trunk comes to rest first while a limb twitches past the thresholds now and then,
    // each twitch setting its own rest back to zero, and the whole corpse stays awake for seconds
    // (on the busiest levels, more than a third of the awake body-steps at full speed were bodies
    // ready to sleep waiting for one of their island). A limb still for this long is not at the
    // top of a bounce, which stays under `SleepingSpeed` for 0.1 simulated seconds at most.
    static constexpr float SettleDelay = 0.2f;
    // Simulated seconds of the same, so that slow motion settles nothing at the top of a bounce.
    static constexpr float SimulatedSettle = 0.12f;
    // Real seconds of stillness a body needs at the step's time scale for its island to settle.
    static float SettleBeforeSleep(const BulletStep& step);
    // World units per second no point of a resting body moves faster than, by its centre's motion
    // or by its spin about it: the linear sleeping threshold, and over the body's reach (the
    // farthest corner of its shape's bounding box from its centre, which no point of the shape lies
    // beyond) the angular one. A forearm's ends move as fast at 3 rad/s as a barrel's rim at 1.
    static constexpr float SleepingSpeed = 0.5f;
    // The angular sleeping threshold of a body of the shape, radians per second; without a shape,
    // whose spin shows nowhere, no threshold.
    static float SleepingSpin(const btCollisionShape* shape);
    // Scales the body's angular velocity down to `cap` radians per second when it spins faster: a
    // rigid body's maximum angular velocity, held just before the bodies move.
    static void HoldSpin(btRigidBody& body, float cap);

private:
    class Dynamics;
    class PairFilter;
    class SweepCallback;

    void Integrate(float step);
    // Holds the body's angular speed to its rigid body's maximum.
    static void CapSpin(btRigidBody& body);
    // Makes the bodies of every settled island of which at least half have rested ready to sleep.
    static void SettleIslands(btDiscreteDynamicsWorld& world, const std::vector<IslandRest>& islands);
    // The fraction of the step's motion the body may make; 1 when nothing solid is in its way.
    float Sweep(btRigidBody& body, float step);

    const PhysicsSettings& _settings;
    std::unique_ptr<CollisionConfiguration> _configuration;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btBroadphaseInterface> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<PairFilter> _filter;
    std::unique_ptr<Dynamics> _dynamicsWorld;
    btDiscreteDynamicsWorld* _world = nullptr;
    const std::vector<btRigidBody*>* _continuous = nullptr;
    BulletStep _step;  // the current one
    std::vector<SweepHit> _sweepHits;
    std::vector<SweepHit> _triggerHits;  // one body's trigger hits, before its solid hit is known
    std::vector<float> _triggerFractions;
    std::vector<IslandRest> _islands;
};

}  // namespace platform::physics
