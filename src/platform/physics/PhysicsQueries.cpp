/*
 * Answers ray casts and sphere overlaps by running Bullet's own world tests with callbacks. Both
 * callbacks let Tests drop objects by layer and trigger state before their shapes are tested, then
 * turn the Bullet object and child index of a hit into a ColliderState. A ray keeps the nearest
 * hit, an overlap gathers each touching collider once, and callers get the owning Collider.
 * Overlaps share the _overlapping buffer, so two of them must not run at once on one
 * PhysicsQueries.
 */
#include "platform/physics/PhysicsQueries.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/ColliderState.h"
#include "platform/physics/PhysicsMembership.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SimulationWorld.h"

namespace platform::physics {

namespace {

// Rays longer than this are cast again up to just past their first hit: a hit fraction of a very
// long ray loses the precision of the distance.
constexpr float PreciseRayLength = 1000.0f;
constexpr float LongestRay = 1e6f;

class RayCallback : public btCollisionWorld::RayResultCallback {
public:
    RayCallback(LayerMask mask, bool hitTriggers) : _mask(mask), _hitTriggers(hitTriggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return PhysicsQueries::Tests(*static_cast<const btCollisionObject*>(proxy->m_clientObject), _mask,
                                     _hitTriggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // Bullet starts the closest fraction at 1 and need not report hits from near to far. After
        // a hit at 0.4, one at 0.6 or a second one at 0.4 is dropped; the returned fraction limits
        // the rest of the search.
        if (result.m_hitFraction >= m_closestHitFraction) {
            return m_closestHitFraction;
        }
        const btCollisionObject& object = *result.m_collisionObject;
        // For a compound shape Bullet puts the child's index in m_triangleIndex; a lone primitive
        // shape comes without shape info and gives -1.
        const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        m_closestHitFraction = result.m_hitFraction;
        // hasHit() checks this pointer, so Raycast would take the hit for a miss if it were not
        // set.
        m_collisionObject = &object;
        collider = SimulationWorld::ColliderOf(object, child);
        // A normal is a direction, so only the rotation of the object's transform applies to it.
        normal = normalInWorldSpace ? result.m_hitNormalLocal
                                    : object.getWorldTransform().getBasis() * result.m_hitNormalLocal;
        return result.m_hitFraction;
    }

    ColliderState* collider = nullptr;
    btVector3 normal{0, 0, 0};

private:
    LayerMask _mask;
    bool _hitTriggers;
};

class OverlapCallback : public btCollisionWorld::ContactResultCallback {
public:
    OverlapCallback(const btCollisionObject& query, LayerMask mask, bool hitTriggers,
                    std::vector<ColliderState*>& found)
        : _query(query), _mask(mask), _hitTriggers(hitTriggers), _found(found) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return PhysicsQueries::Tests(*static_cast<const btCollisionObject*>(proxy->m_clientObject), _mask,
                                     _hitTriggers);
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int indexA,
                             const btCollisionObjectWrapper* b, int, int indexB) override {
        // Bullet can also report points where the shapes are close but still apart. A distance of
        // 0, a bare touch, counts as an overlap.
        if (point.getDistance() > 0.0f) {
            return 0;
        }
        // The query object can come as either side of the pair, and the child index must be taken
        // from the same side as the other object.
        const bool queryIsA = a->getCollisionObject() == &_query;
        const btCollisionObjectWrapper& other = queryIsA ? *b : *a;
        const int child = queryIsA ? indexB : indexA;
        ColliderState* collider =
            SimulationWorld::ColliderOf(*other.getCollisionObject(), child >= 0 ? child : other.m_index);
        // One collider can yield several contact points, but it is listed once.
        if (collider != nullptr && std::find(_found.begin(), _found.end(), collider) == _found.end()) {
            _found.push_back(collider);
        }
        return 0;
    }

private:
    const btCollisionObject& _query;
    LayerMask _mask;
    bool _hitTriggers;
    std::vector<ColliderState*>& _found;
};

}  // namespace

// Both references are kept, so their objects must outlive this one; a change to queriesHitTriggers
// takes effect at the next query.
PhysicsQueries::PhysicsQueries(PhysicsMembership& membership, const PhysicsSettings& settings)
    : _membership(membership), _settings(settings) {}

bool PhysicsQueries::Tests(const btCollisionObject& object, LayerMask mask, bool hitTriggers) {
    // The layer is the proxy's, one for each Bullet object, so the solid colliders of a compound
    // body pass or fail together.
    return mask.Contains(SimulationWorld::ProxyOf(object).layer) &&
           (hitTriggers || !SimulationWorld::IsTriggerObject(object));
}

bool PhysicsQueries::HitsTriggers(TriggerQuery triggers) const {
    return triggers == TriggerQuery::UseSettings ? _settings.queriesHitTriggers
                                                 : triggers == TriggerQuery::Collide;
}

bool PhysicsQueries::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, RaycastHit& hit,
                             TriggerQuery triggers) {
    const Vec3 unit = math::SafeNormalize(direction);
    // The negated comparison refuses a NaN distance as well as zero and negative ones. Every false
    // return leaves hit untouched.
    if (unit == Vec3(0.0f) || !(maxDistance > 0.0f)) {
        return false;
    }
    const bool hitTriggers = HitsTriggers(triggers);
    struct Found {
        bool hit = false;
        float distance = 0.0f;
        ColliderState* collider = nullptr;
        Vec3 normal{0.0f};
    };
    // Since unit has length 1, fraction times length is the distance in world units. Without a hit
    // the distance means nothing, so the hit flag must be checked first.
    auto cast = [&](float length) {
        RayCallback callback(mask, hitTriggers);
        _membership.Simulation().World().rayTest(ToBullet(origin), ToBullet(origin + unit * length),
                                                 callback);
        return Found{callback.hasHit(), callback.m_closestHitFraction * length, callback.collider,
                     FromBullet(callback.normal)};
    };
    // An infinite maxDistance becomes a finite ray here; whatever lies past LongestRay is not
    // found.
    const float length = std::min(maxDistance, LongestRay);
    Found found = cast(length);
    if (found.hit && length > PreciseRayLength) {
        // With maxDistance 5000 and a first hit near 2000, the second ray is about 2001 long. The
        // extra unit keeps the surface in reach if the first distance came out short; if the
        // second ray misses, the first result stands.
        const Found precise = cast(std::min(length, found.distance + 1.0f));
        if (precise.hit) {
            found = precise;
        }
    }
    if (!found.hit) {
        return false;
    }
    hit.distance = found.distance;
    hit.point = origin + unit * found.distance;
    hit.normal = math::SafeNormalize(found.normal);
    hit.collider = found.collider != nullptr ? &found.collider->owner : nullptr;
    return true;
}

void PhysicsQueries::OverlapSphere(Vec3 centre, float radius, LayerMask mask, std::vector<Collider*>& found,
                                   TriggerQuery triggers) {
    found.clear();
    // A negative or NaN radius gives an empty list, not the previous contents of found.
    if (!(radius >= 0.0f)) {
        return;
    }
    // A radius of 0 asks about a point, which is tested as a tiny ball.
    btSphereShape ball(std::max(radius, 1e-6f));
    btCollisionObject query;
    query.setCollisionShape(&ball);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(centre)));
    _overlapping.clear();
    OverlapCallback callback(query, mask, HitsTriggers(triggers), _overlapping);
    _membership.Simulation().World().contactTest(&query, callback);
    // Sorting by id makes the order of the results independent of the order in which Bullet visits
    // objects.
    std::sort(_overlapping.begin(), _overlapping.end(),
              [](const ColliderState* a, const ColliderState* b) { return a->id < b->id; });
    for (ColliderState* collider : _overlapping) {
        found.push_back(&collider->owner);
    }
}

}  // namespace platform::physics
