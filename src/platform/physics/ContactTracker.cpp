/*
 * Reports the pairs in touch after a step that were not in touch after the step before. Update
 * collects touches from Bullet's manifolds and the sweep hits, sorts them by key, drops duplicates
 * and passes each key absent from `_previous` to AddEvent, which copies the details into a plain
 * event. The sorted keys then become `_previous`, so Update has to run once per step. The returned
 * events live in a member vector and last until the next Update or Reset.
 */
#include "platform/physics/ContactTracker.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/BodyState.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderState.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SimulationWorld.h"

namespace platform::physics {

// The velocity a collider had as the step began: a kinematic body moves at the pace Bullet derived
// from its transform for this step; static colliders do not move.
Vec3 ContactTracker::ImpactVelocity(const ColliderState& collider) {
    const BodyState* body = collider.attachedBody;
    if (body == nullptr || !body->inWorld) {
        return Vec3(0.0f);
    }
    // The step's contact response may already have changed a dynamic body's current velocity, so
    // the one saved at the start is used.
    return body->owner.IsKinematic() ? body->owner.Velocity() : body->velocityAtStepStart;
}

ContactTracker::ContactTracker() {
    _previous.reserve(256);
    _current.reserve(256);
    _touches.reserve(256);
    _events.reserve(64);
}

// With `_previous` empty, pairs still touching at the next Update are reported as begun again.
void ContactTracker::Reset() {
    _previous.clear();
    _current.clear();
    _touches.clear();
    _events.clear();
}

// The lower id fills the top 32 bits, the higher one starts at bit 1 and the kind is bit 0, so
// argument order does not matter and keys sort by lower id, then higher. Ids 7 and 3 as a trigger
// give (3 << 32) | 14 | 1. Ids must stay below 2^31, or the shifted higher one would run into the
// lower.
std::uint64_t ContactTracker::Key(const ColliderState& a, const ColliderState& b, bool trigger) {
    const std::uint64_t low = std::min(a.id, b.id);
    const std::uint64_t high = std::max(a.id, b.id);
    return (low << 32) | (high << 1) | (trigger ? 1u : 0u);
}

bool ContactTracker::WasTouching(std::uint64_t key) const {
    // The search needs `_previous` sorted, which holds because Update fills the list from sorted
    // touches.
    return std::binary_search(_previous.begin(), _previous.end(), key);
}

btVector3 ContactTracker::PointVelocity(const btCollisionObject& object, const btVector3& point, float step) {
    const BodyState* body = SimulationWorld::ProxyOf(object).body;
    if (body == nullptr || !body->inWorld) {
        return btVector3(0, 0, 0);
    }
    const btRigidBody& bullet = *body->body;
    const btVector3 arm = point - bullet.getCenterOfMassPosition();
    if (body->owner.IsKinematic()) {
        return bullet.getLinearVelocity() + bullet.getAngularVelocity().cross(arm);
    }
    // Rebuilt from the saved velocities plus one step of gravity, which leaves out what the solver
    // did. With gravity -10 and a step of 0.02, a body at rest counts as moving at -0.2, toward
    // what it rests on.
    return ToBullet(body->velocityAtStepStart) + bullet.getGravity() * step +
           ToBullet(body->angularVelocityAtStepStart).cross(arm);
}

bool ContactTracker::Closes(const btPersistentManifold& manifold, float step) {
    for (int k = 0; k < manifold.getNumContacts(); ++k) {
        const btManifoldPoint& point = manifold.getContactPoint(k);
        const btVector3 relative = PointVelocity(*manifold.getBody0(), point.getPositionWorldOnA(), step) -
                                   PointVelocity(*manifold.getBody1(), point.getPositionWorldOnB(), step);
        // The normal lies on body 1 and points toward body 0: a negative rate closes the gap.
        if (point.getDistance() + std::min(relative.dot(point.m_normalWorldOnB), 0.0f) * step <=
            BeginDistance) {
            return true;
        }
    }
    return false;
}

const std::vector<ContactEvent>& ContactTracker::Update(SimulationWorld& world, float step) {
    _touches.clear();
    _events.clear();
    btCollisionDispatcher& dispatcher = world.Dispatcher();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
        const int count = manifold.getNumContacts();
        if (count == 0) {
            continue;
        }
        const btManifoldPoint& point = manifold.getContactPoint(0);
        const ColliderState* a = SimulationWorld::ColliderOf(*manifold.getBody0(), point.m_index0);
        const ColliderState* b = SimulationWorld::ColliderOf(*manifold.getBody1(), point.m_index1);
        if (a == nullptr || b == nullptr || !a->InWorld() || !b->InWorld()) {
            continue;
        }
        const bool trigger = SimulationWorld::IsTriggerObject(*manifold.getBody0()) ||
                             SimulationWorld::IsTriggerObject(*manifold.getBody1());
        const std::uint64_t key = Key(*a, *b, trigger);
        // The closing test applies to new pairs alone; a known pair needs only a remaining point,
        // so one that parts slightly does not end and begin again.
        if (WasTouching(key) || Closes(manifold, step)) {
            _touches.push_back({key, &manifold, nullptr});
        }
    }
    for (const SweepHit& hit : world.SweepHits()) {
        if (hit.swept->InWorld() && hit.other->InWorld()) {
            _touches.push_back({Key(*hit.swept, *hit.other, hit.trigger), nullptr, &hit});
        }
    }
    // A sweep's report of a pair wins over a manifold's: it is the moment of impact.
    std::sort(_touches.begin(), _touches.end(), [](const Touch& x, const Touch& y) {
        return x.key != y.key ? x.key < y.key : (x.sweep != nullptr && y.sweep == nullptr);
    });
    _current.clear();
    for (std::size_t i = 0; i < _touches.size(); ++i) {
        // More than one touch may name the same pair; the sort has put the one to keep first.
        if (i > 0 && _touches[i].key == _touches[i - 1].key) {
            continue;
        }
        _current.push_back(_touches[i].key);
        if (!WasTouching(_touches[i].key)) {
            AddEvent(_touches[i]);
        }
    }
    std::swap(_previous, _current);
    return _events;
}

void ContactTracker::AddEvent(const Touch& touch) {
    ContactEvent& event = _events.emplace_back();
    event.trigger = (touch.key & 1u) != 0;
    if (touch.sweep != nullptr) {
        const SweepHit& hit = *touch.sweep;
        // The sweep's normal is as the swept collider sees it, so it is turned round when the
        // other collider joined first.
        const bool sweptFirst = hit.swept->id < hit.other->id;
        event.first = sweptFirst ? hit.swept : hit.other;
        event.second = sweptFirst ? hit.other : hit.swept;
        ContactPoint& point = event.points[0];
        point.point = hit.point;
        point.normal = sweptFirst ? hit.normal : -hit.normal;
        point.separation = 0.0f;
        event.pointCount = 1;
    } else {
        const btPersistentManifold& manifold = *touch.manifold;
        const btManifoldPoint& reference = manifold.getContactPoint(0);
        ColliderState* a = SimulationWorld::ColliderOf(*manifold.getBody0(), reference.m_index0);
        ColliderState* b = SimulationWorld::ColliderOf(*manifold.getBody1(), reference.m_index1);
        const bool aFirst = a->id < b->id;
        event.first = aFirst ? a : b;
        event.second = aFirst ? b : a;
        const int count = std::min(manifold.getNumContacts(), static_cast<int>(Collision::MaxContacts));
        for (int k = 0; k < count; ++k) {
            const btManifoldPoint& source = manifold.getContactPoint(k);
            ContactPoint& point = event.points[static_cast<std::size_t>(k)];
            point.point = FromBullet((source.getPositionWorldOnA() + source.getPositionWorldOnB()) * 0.5f);
            // Bullet's normal lies on body 1 and points toward body 0.
            point.normal =
                aFirst ? FromBullet(source.m_normalWorldOnB) : -FromBullet(source.m_normalWorldOnB);
            point.separation = source.getDistance();
        }
        event.pointCount = static_cast<std::size_t>(count);
    }
    // Copied so that Dispatch can notice a collider that has left since, as its current id then
    // differs.
    event.firstId = event.first->id;
    event.secondId = event.second->id;
    event.firstVelocity = ImpactVelocity(*event.first);
    event.secondVelocity = ImpactVelocity(*event.second);
    for (std::size_t k = 0; k < event.pointCount; ++k) {
        event.points[k].thisCollider = &event.first->owner;
        event.points[k].otherCollider = &event.second->owner;
    }
}

}  // namespace platform::physics
