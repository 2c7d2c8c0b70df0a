#pragma once

#include <vector>

#include "platform/core/LayerMask.h"
#include "platform/math/Math.h"

class btCollisionObject;

namespace platform {

class Collider;
struct PhysicsSettings;
struct RaycastHit;
enum class TriggerQuery;

namespace physics {

class PhysicsMembership;
struct ColliderState;

// Ray casts and overlap tests against the physics world as the last step left it, with every change
// made since.
class PhysicsQueries {
public:
    PhysicsQueries(PhysicsMembership& membership, const PhysicsSettings& settings);

    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, RaycastHit& hit,
                 TriggerQuery triggers);
    void OverlapSphere(Vec3 centre, float radius, LayerMask mask, std::vector<Collider*>& found,
                       TriggerQuery triggers);

    // Whether a query on `mask` that does (or does not) hit triggers tests `object` at all: the
    // broadphase filter of every query, and of whatever predicts which objects a query can meet.
    static bool Tests(const btCollisionObject& object, LayerMask mask, bool hitTriggers);

private:
    bool HitsTriggers(TriggerQuery triggers) const;

    PhysicsMembership& _membership;
    const PhysicsSettings& _settings;
    std::vector<ColliderState*> _overlapping;  // kept between queries so that they allocate nothing
};

}  // namespace physics
}  // namespace platform
