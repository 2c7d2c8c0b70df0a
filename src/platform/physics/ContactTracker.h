#pragma once

#include <cstdint>
#include <vector>

#include "platform/physics/Collision.h"

class btCollisionObject;
class btPersistentManifold;
class btVector3;

namespace platform {

namespace physics {

class SimulationWorld;
struct ColliderState;
struct SweepHit;

// A contact or a trigger entry that began in the last step, kept as plain data so that callbacks
// may change the world while the rest are delivered. `first` is the collider that joined the world
// first; the points are as `first` sees them.
struct ContactEvent {
    bool trigger = false;
    ColliderState* first = nullptr;
    ColliderState* second = nullptr;
    std::uint32_t firstId = 0;
    std::uint32_t secondId = 0;
    Vec3 firstVelocity{0.0f};
    Vec3 secondVelocity{0.0f};
    std::array<ContactPoint, Collision::MaxContacts> points{};
    std::size_t pointCount = 0;
};

// Finds the pairs of colliders that began to touch in a step, by comparing the pairs in touch after
// it with those after the step before. A pair is keyed by the two colliders' join ids and its kind
// (contact or trigger), so a pair whose kind changes, or whose collider left and came back, begins
// anew. A pair begins in the step whose motion closes the gap between its nearest points to within
// BeginDistance (the step in which the solver answers the touch, so the velocities reported are the
// ones they met with), or when a continuous body's sweep met it; it stays in touch while Bullet keeps
// any point for it.
class ContactTracker {
public:
    static constexpr float BeginDistance = 1e-3f;  // world units

    ContactTracker();

    // Forgets every pair (a new world).
    void Reset();
    // The pairs that began in the step just taken, in order of their ids.
    const std::vector<ContactEvent>& Update(SimulationWorld& world, float step);

private:
    struct Touch {
        std::uint64_t key;
        const btPersistentManifold* manifold;  // or
        const SweepHit* sweep;
    };

    static Vec3 ImpactVelocity(const ColliderState& collider);
    // The velocity of a point of a collision object over the step just taken, as it began.
    static btVector3 PointVelocity(const btCollisionObject& object, const btVector3& point, float step);
    static bool Closes(const btPersistentManifold& manifold, float step);
    static std::uint64_t Key(const ColliderState& a, const ColliderState& b, bool trigger);
    bool WasTouching(std::uint64_t key) const;
    void AddEvent(const Touch& touch);

    std::vector<std::uint64_t> _previous;
    std::vector<std::uint64_t> _current;
    std::vector<Touch> _touches;
    std::vector<ContactEvent> _events;
};

}  // namespace physics
}  // namespace platform
