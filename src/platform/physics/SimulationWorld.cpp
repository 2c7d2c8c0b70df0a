/*
 * Advances one Bullet world a step at a time, with its own integration, sleep test and bounds
 * update in place of Bullet's. Step keeps its arguments in members for the length of the call,
 * because Bullet calls back through Dynamics into Integrate, UpdateActivation and UpdateBounds,
 * which need them. Integrate sweeps the continuous bodies before it moves anything, and what they
 * met stays in the sweep hits until the next step clears it. The broadphase filter and the sweeps
 * both ask MayTouch, so they agree on which colliders can meet. All of this finds its way from
 * Bullet's objects to the engine's records through the PhysicsProxy in each object's user pointer.
 */
#include "platform/physics/SimulationWorld.h"

#include <algorithm>
#include <limits>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/BodyState.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderState.h"
#include "platform/physics/CollisionConfiguration.h"
#include "platform/physics/RigidBody.h"

namespace platform::physics {

namespace {

// How far past the point of impact a stopped body goes (world units, and at most this share of its
// smallest half size): just enough that the next step finds the contact and answers it.
constexpr float ImpactDepth = 0.005f;
// From a half size of 0.025 up the fixed depth applies; a half size of 0.01 gives 0.002 instead,
// so a tiny body is not pushed deep into what it hit.
constexpr float ImpactDepthShare = 0.2f;
// Contact manifolds and collision algorithms each world keeps in a pool of its own, built (and every
// page of it written) with the world at each scene load. Bullet's 4,096 of each cost about two
// milliseconds to build, most of a small scene's load; the busiest fights hold a few hundred pairs, and a pool that runs out takes
// more from the heap.
constexpr int PooledPairs = 1024;

btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo sizes;
    sizes.m_defaultMaxPersistentManifoldPoolSize = PooledPairs;
    sizes.m_defaultMaxCollisionAlgorithmPoolSize = PooledPairs;
    return sizes;
}

// A step's motion shorter than this share of the body's smallest half size is not swept: the body's
// poses at each step overlap along its path, so its contacts see everything it meets.
constexpr float SweptShare = 0.5f;

}  // namespace

// The box is measured at the identity pose, along the shape's own axes, so the result does not
// change as the body turns: a 2 × 1 × 0.2 box gives 0.1.
float SimulationWorld::SmallestHalfSize(const btCollisionShape& shape) {
    btVector3 low;
    btVector3 high;
    shape.getAabb(btTransform::getIdentity(), low, high);
    const btVector3 half = (high - low) * 0.5f;
    return std::min({half.x(), half.y(), half.z()});
}

// An inactive object that is not kinematic keeps the bounds it was last filed with, so code that
// moves one has to update them itself or wake it.
void SimulationWorld::UpdateBounds(btCollisionWorld& world) {
    btBroadphaseInterface& broadphase = *world.getBroadphase();
    btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject& object = *objects[i];
        if (world.getForceUpdateAllAabbs() || object.isActive()) {
            world.updateSingleAabb(&object);
        } else if (object.isKinematicObject()) {
            btBroadphaseProxy& proxy = *object.getBroadphaseHandle();
            // Copies, because setAabb writes these same proxy fields and takes its arguments by
            // reference.
            const btVector3 low = proxy.m_aabbMin;
            const btVector3 high = proxy.m_aabbMax;
            broadphase.setAabb(&proxy, low, high, world.getDispatcher());
        }
    }
}

float SimulationWorld::SleepingSpin(const btCollisionShape* shape) {
    if (shape == nullptr) {
        return std::numeric_limits<float>::infinity();
    }
    btVector3 centre;
    btScalar radius = 0.0f;
    shape->getBoundingSphere(centre, radius);
    const float reach = centre.length() + radius;
    return reach > 0.0f ? SleepingSpeed / reach : std::numeric_limits<float>::infinity();
}

// The ratio of sleep clock to step length is how much slower than real time the world runs. At
// full speed the result is max(0.5, 0.2) = 0.5 s; at a tenth of it, 0.2 × 10 = 2 s. A step of no
// length has no ratio and falls back to the plain delay.
float SimulationWorld::RestBeforeSleep(const BulletStep& step) {
    return step.length > 0.0f ? std::max(SleepDelay, SimulatedRest * step.sleepClock / step.length) : SleepDelay;
}

float SimulationWorld::SettleBeforeSleep(const BulletStep& step) {
    return step.length > 0.0f ? std::max(SettleDelay, SimulatedSettle * step.sleepClock / step.length)
                              : SettleDelay;
}

// Only marks bodies as ready; Bullet puts an island to sleep when it next finds none of its bodies
// active. Totals are gathered per island first, and SettleIslands acts on them afterwards.
void SimulationWorld::UpdateActivation(btDiscreteDynamicsWorld& world, const BulletStep& step,
                                       std::vector<IslandRest>& islands) {
    const float rest = RestBeforeSleep(step);
    const float settle = SettleBeforeSleep(step);
    // Island tags index the world's collision objects, so one entry for each leaves room for every
    // tag. Assigning also wipes the totals of the step before.
    islands.assign(static_cast<std::size_t>(world.getNumCollisionObjects()), IslandRest{});
    IslandRest alone;  // for a body Bullet has not placed in an island yet
    btAlignedObjectArray<btRigidBody*>& bodies = world.getNonStaticRigidBodies();
    for (int i = 0; i < bodies.size(); ++i) {
        btRigidBody& body = *bodies[i];
        const int state = body.getActivationState();
        if (body.isStaticOrKinematicObject()) {
            continue;
        }
        IslandRest& island =
            body.getIslandTag() >= 0 ? islands[static_cast<std::size_t>(body.getIslandTag())] : alone;
        ++island.bodies;
        // Such a body counts toward the island's size but can never rest, so it also keeps the
        // island from settling early.
        if (state == DISABLE_DEACTIVATION) {
            island.settled = false;
            continue;
        }
        // Counts as rested and leaves the settled flag alone, so a sleeping body does not stand in
        // the way of awake ones in its island.
        if (state == ISLAND_SLEEPING) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            ++island.rested;
            continue;
        }
        const float linear = body.getLinearSleepingThreshold();
        const float angular = body.getAngularSleepingThreshold();
        const bool still = body.getLinearVelocity().length2() < linear * linear &&
                           body.getAngularVelocity().length2() < angular * angular;
        // With a rest of 0.5 s and a clock of 0.02 s, a still body at 0.49 s reaches 0.51 s and is
        // ready. One that moves starts from zero and is made active again, even if it was ready a
        // step ago.
        body.setDeactivationTime(still ? body.getDeactivationTime() + step.sleepClock : 0.0f);
        const bool ready = still && body.getDeactivationTime() > rest;
        body.setActivationState(ready ? WANTS_DEACTIVATION : ACTIVE_TAG);
        island.rested += ready ? 1 : 0;
        // One body short of the settling time is enough to clear the flag for the whole island.
        island.settled = island.settled && still && body.getDeactivationTime() > settle;
    }
    // Has to follow the loop: an island's totals are complete only once every body has been
    // counted.
    SettleIslands(world, islands);
}

void SimulationWorld::SettleIslands(btDiscreteDynamicsWorld& world, const std::vector<IslandRest>& islands) {
    btAlignedObjectArray<btRigidBody*>& bodies = world.getNonStaticRigidBodies();
    for (int i = 0; i < bodies.size(); ++i) {
        btRigidBody& body = *bodies[i];
        // Bodies without an island were counted together though they may not touch, so their
        // shared total says nothing about any one of them.
        if (body.getActivationState() != ACTIVE_TAG || body.isStaticOrKinematicObject() ||
            body.getIslandTag() < 0) {
            continue;
        }
        const IslandRest& island = islands[static_cast<std::size_t>(body.getIslandTag())];
        // Doubling avoids the rounding of an integer half: with 5 bodies, 3 rested pass (6 ≥ 5)
        // and 2 do not (4 < 5).
        if (island.settled && 2 * island.rested >= island.bodies) {
            body.setActivationState(WANTS_DEACTIVATION);
        }
    }
}

// Bullet's world with this layer's integration in place of its own.
class SimulationWorld::Dynamics : public btDiscreteDynamicsWorld {
public:
    Dynamics(SimulationWorld& owner, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
             btConstraintSolver* solver, btCollisionConfiguration* configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), _owner(owner) {}

protected:
    // Integrate reads the list that Step lends it, so the world must be stepped through
    // SimulationWorld::Step and not by calling stepSimulation directly.
    void integrateTransforms(btScalar timeStep) override { _owner.Integrate(timeStep); }
    // Resting bodies count the step's sleep clock toward their deactivation, not its simulated time.
    void updateActivationState(btScalar) override { UpdateActivation(*this, _owner._step, _owner._islands); }

    void updateAabbs() override { UpdateBounds(*this); }

private:
    SimulationWorld& _owner;
};

// Bullet asks this before it caches a new overlapping pair, in place of its own group and mask
// test. A pair already cached is not asked about again, so a change of layer or body does not
// reach it by itself.
class SimulationWorld::PairFilter : public btOverlapFilterCallback {
public:
    explicit PairFilter(const SimulationWorld& owner) : _owner(owner) {}

    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        return _owner.MayTouch(ProxyOf(*static_cast<const btCollisionObject*>(a->m_clientObject)),
                               ProxyOf(*static_cast<const btCollisionObject*>(b->m_clientObject)));
    }

private:
    const SimulationWorld& _owner;
};

// One collider's sweep. Solid hits compete for the nearest (ignoring surfaces the motion leaves or
// slides along); trigger hits, and every hit of a swept trigger, are gathered.
class SimulationWorld::SweepCallback : public btCollisionWorld::ConvexResultCallback {
public:
    // The two trigger lists belong to the caller and are shared by the sweeps of all the body's
    // colliders; entries at the same index describe the same hit.
    SweepCallback(const SimulationWorld& owner, const btCollisionObject& self, ColliderState& swept,
                  int layer, btVector3 motion, std::vector<SweepHit>& triggerHits,
                  std::vector<float>& triggerFractions)
        : _owner(owner),
          _self(self),
          _selfProxy(ProxyOf(self)),
          _swept(swept),
          _layer(layer),
          _motion(motion),
          _triggerHits(triggerHits),
          _triggerFractions(triggerFractions) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto& other = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const PhysicsProxy& otherProxy = ProxyOf(other);
        if (otherProxy.body != nullptr && otherProxy.body == _selfProxy.body) {
            return false;
        }
        // Works on a copy because a trigger is swept under its own layer while the proxy of the
        // Bullet body carries the body's. checkCollideWith adds the exclusions held by the Bullet
        // objects themselves.
        PhysicsProxy swept = _selfProxy;
        swept.layer = _layer;
        return _owner.MayTouch(swept, otherProxy) && _self.checkCollideWith(&other);
    }

    // Only an accepted solid hit lowers m_closestHitFraction, the limit for later hits. The other
    // paths return it unchanged, so a trigger never hides what lies behind it.
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const btCollisionObject& other = *result.m_hitCollisionObject;
        const btVector3 normal = normalInWorldSpace
                                     ? result.m_hitNormalLocal
                                     : other.getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // For a compound, Bullet passes the index of the child shape in this field.
        const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        ColliderState* otherCollider = ColliderOf(other, child);
        if (otherCollider == nullptr) {
            return m_closestHitFraction;
        }
        SweepHit hit{&_swept, otherCollider, FromBullet(result.m_hitPointLocal),
                     FromBullet(normal.normalized()), false};
        // Kept with its fraction because a nearer solid hit may still turn up; Sweep drops the
        // triggers beyond it.
        if (_swept.owner.IsTrigger() || IsTriggerObject(other)) {
            hit.trigger = true;
            _triggerHits.push_back(hit);
            _triggerFractions.push_back(result.m_hitFraction);
            return m_closestHitFraction;
        }
        // A body moving along (1, 0, 0) over a floor with normal (0, 1, 0) gets a dot product of
        // 0, so the floor it slides on does not stop it.
        if (normal.dot(_motion) >= 0.0f || result.m_hitFraction >= m_closestHitFraction) {
            return m_closestHitFraction;
        }
        m_closestHitFraction = result.m_hitFraction;
        _solidHit = hit;
        return m_closestHitFraction;
    }

    bool HasSolidHit() const { return _solidHit.other != nullptr; }
    const SweepHit& SolidHit() const { return _solidHit; }

private:
    const SimulationWorld& _owner;
    const btCollisionObject& _self;
    const PhysicsProxy& _selfProxy;
    ColliderState& _swept;
    int _layer;
    btVector3 _motion;
    std::vector<SweepHit>& _triggerHits;
    std::vector<float>& _triggerFractions;
    SweepHit _solidHit;
};

// Members are built in the order the header declares them, and each Bullet part takes pointers to
// earlier ones; reordering them would break both construction and the reverse order of
// destruction. The settings are kept by reference and must outlive this object, while gravity is
// read just once, here.
SimulationWorld::SimulationWorld(const PhysicsSettings& settings)
    : _settings(settings),
      _configuration(std::make_unique<CollisionConfiguration>(PoolSizes())),
      _dispatcher(std::make_unique<btCollisionDispatcher>(_configuration.get())),
      _broadphase(std::make_unique<btDbvtBroadphase>()),
      _solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
      _filter(std::make_unique<PairFilter>(*this)),
      _dynamicsWorld(std::make_unique<Dynamics>(*this, _dispatcher.get(), _broadphase.get(), _solver.get(),
                                                _configuration.get())),
      _world(_dynamicsWorld.get()) {
    _world->setGravity(ToBullet(settings.gravity));
    _world->getPairCache()->setOverlapFilterCallback(_filter.get());
    // Static colliders never move once placed; everything that moves is active and updated.
    _world->setForceUpdateAllAabbs(false);
    _sweepHits.reserve(64);
    _triggerHits.reserve(64);
    _triggerFractions.reserve(64);
}

// Defined here because the owned types are only declared in the header, and destroying them needs
// their full definitions.
SimulationWorld::~SimulationWorld() = default;

bool SimulationWorld::MayTouch(const PhysicsProxy& a, const PhysicsProxy& b) const {
    if (!a.dynamic && !b.dynamic) {
        return false;
    }
    if (a.body != nullptr && a.body == b.body) {
        return false;
    }
    return _settings.LayersCollide(a.layer, b.layer);
}

// Every object put in the world needs its user pointer set to a PhysicsProxy first; nothing here
// checks for null.
PhysicsProxy& SimulationWorld::ProxyOf(const btCollisionObject& object) {
    return *static_cast<PhysicsProxy*>(object.getUserPointer());
}

// The order of the body's solid list must match the order of the compound's children. With three
// solids, child 1 gives the second, and -1 or 3 gives null. A lone solid is the answer whatever
// the child index.
ColliderState* SimulationWorld::ColliderOf(const btCollisionObject& object, int child) {
    const PhysicsProxy& proxy = ProxyOf(object);
    if (proxy.role != PhysicsProxy::Role::Body) {
        return proxy.collider;
    }
    const std::vector<ColliderState*>& solid = proxy.body->solid;
    if (solid.size() == 1) {
        return solid.front();
    }
    return child >= 0 && static_cast<std::size_t>(child) < solid.size()
               ? solid[static_cast<std::size_t>(child)]
               : nullptr;
}

bool SimulationWorld::IsTriggerObject(const btCollisionObject& object) {
    return !object.hasContactResponse();
}

void SimulationWorld::Step(const BulletStep& step, const std::vector<btRigidBody*>& continuous) {
    _sweepHits.clear();
    _continuous = &continuous;
    _step = step;
    // With zero substeps Bullet advances once by exactly this length and carries no time over, so
    // one call here means one Integrate. A length of practically zero runs no step at all.
    _world->stepSimulation(step.length, 0);
    _continuous = nullptr;
}

// Scaling keeps the axis: at a cap of 7, a spin of (0, 14, 0) becomes (0, 7, 0). The square of the
// largest float overflows to infinity, which no finite spin exceeds, so that value means no cap.
void SimulationWorld::HoldSpin(btRigidBody& body, float cap) {
    const btVector3 spin = body.getAngularVelocity();
    if (spin.length2() > cap * cap) {
        body.setAngularVelocity(spin * (cap / spin.length()));
    }
}

void SimulationWorld::CapSpin(btRigidBody& body) {
    HoldSpin(body, ProxyOf(body).body->owner.MaxAngularVelocity());
}

void SimulationWorld::Integrate(float step) {
    // The continuous bodies sweep first, all against the poses the step began with, at the speeds
    // they will move with.
    for (btRigidBody* body : *_continuous) {
        if (body->isActive()) {
            CapSpin(*body);
            // Nothing has moved yet, so the result does not depend on the order of the bodies. The
            // fraction waits on the body for the loop below.
            body->setHitFraction(Sweep(*body, step));
        }
    }
    btAlignedObjectArray<btRigidBody*>& bodies = _world->getNonStaticRigidBodies();
    for (int i = 0; i < bodies.size(); ++i) {
        btRigidBody& body = *bodies[i];
        if (!body.isActive() || body.isStaticOrKinematicObject()) {
            continue;
        }
        CapSpin(body);
        btTransform next;
        // A stopped body both moves and turns for only part of the step but keeps its velocity,
        // which the next step's contact then answers.
        body.predictIntegratedTransform(step * body.getHitFraction(), next);
        body.proceedToTransform(next);
        // Without the reset, a body that is no longer swept would go on moving by its last
        // fraction.
        body.setHitFraction(1.0f);
    }
}

float SimulationWorld::Sweep(btRigidBody& body, float step) {
    btTransform predicted;
    body.predictIntegratedTransform(step, predicted);
    const btTransform& start = body.getWorldTransform();
    const btVector3 motion = predicted.getOrigin() - start.getOrigin();
    const float length = motion.length();
    const BodyState& owner = *ProxyOf(body).body;
    // With a half size of 0.1, a motion of 0.04 is not swept and one of 0.6 is. A body that does
    // not move also leaves here, which keeps the division by length at the end valid.
    if (length <= SweptShare * owner.smallestHalfSize) {
        return 1.0f;
    }
    // The sweep is a straight slide at the starting rotation; the turn made during the step is not
    // part of it.
    const btTransform end(start.getBasis(), predicted.getOrigin());
    const btCollisionShape& bodyShape = *body.getCollisionShape();
    const bool compound = bodyShape.isCompound();

    _triggerHits.clear();
    _triggerFractions.clear();
    float nearest = 1.0f;
    SweepHit nearestHit;
    float nearestDepth = 0.0f;
    for (ColliderState* state : owner.colliders) {
        ColliderState& collider = *state;
        const btConvexShape* shape = collider.shape.get();
        btTransform from;
        btTransform to;
        // A trigger has a collision object of its own, so its path starts from that object's pose
        // and takes only the body's motion.
        if (collider.owner.IsTrigger()) {
            from = collider.standalone->getWorldTransform();
            to = btTransform(from.getBasis(), from.getOrigin() + motion);
        } else if (compound) {
            const auto& children = static_cast<const btCompoundShape&>(bodyShape);
            const auto found = std::find(owner.solid.begin(), owner.solid.end(), &collider);
            const btTransform& local =
                children.getChildTransform(static_cast<int>(found - owner.solid.begin()));
            from = start * local;
            to = end * local;
        } else {
            from = start;
            to = end;
        }
        const int layer = collider.owner.IsTrigger() ? collider.proxy.layer : owner.proxy.layer;
        SweepCallback callback(*this, body, collider, layer, motion, _triggerHits, _triggerFractions);
        // Starting from the nearest hit so far means a later collider replaces it only with a
        // closer one.
        callback.m_closestHitFraction = nearest;
        _world->convexSweepTest(shape, from, to, callback);
        if (callback.HasSolidHit() && callback.m_closestHitFraction < nearest) {
            nearest = callback.m_closestHitFraction;
            nearestHit = callback.SolidHit();
            nearestDepth = std::min(ImpactDepth, ImpactDepthShare * SmallestHalfSize(*shape));
        }
    }
    // Triggers met before the nearest solid hit was known may lie past it: with a solid hit at
    // 0.4, a trigger at 0.3 is reported and one at 0.6 is not.
    for (std::size_t i = 0; i < _triggerHits.size(); ++i) {
        if (_triggerFractions[i] <= nearest) {
            _sweepHits.push_back(_triggerHits[i]);
        }
    }
    if (nearestHit.other == nullptr) {
        return 1.0f;
    }
    _sweepHits.push_back(nearestHit);
    // Turns the extra depth into a share of the motion: over 2 units, a hit at 0.5 with a depth of
    // 0.005 gives 0.5025. The limit of 1 matters for hits at the very end of the step.
    return std::min(1.0f, nearest + nearestDepth / length);
}

}  // namespace platform::physics
