#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "platform/math/Math.h"

namespace platform {

class Collider;
class RigidBody;

// One point where two colliders touch, as the receiving side sees it.
struct ContactPoint {
    Vec3 point{0.0f};         // world position, midway between the two surfaces (they meet at a touch)
    Vec3 normal{0.0f};        // unit; points away from the other collider, toward this one
    float separation = 0.0f;  // world units; negative while the two overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// A contact that began in the last physics step, handed to OnContactBegin of both sides. Plain
// data: it stays valid when the callback changes the world and may be copied and kept.
struct Collision {
    static constexpr std::size_t MaxContacts = 4;

    Collider* collider = nullptr;    // the other side's collider
    RigidBody* rigidBody = nullptr;  // the other side's rigid body; nullptr for a static collider
    // The other side's velocity minus this side's, in world units per second, as they met (before
    // the step's contact response).
    Vec3 relativeVelocity{0.0f};
    std::array<ContactPoint, MaxContacts> contacts{};
    std::size_t contactCount = 0;

    std::span<const ContactPoint> Contacts() const { return {contacts.data(), contactCount}; }
};

}  // namespace platform
