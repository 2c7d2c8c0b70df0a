#pragma once

#include <cstdint>

namespace platform::physics {

struct BodyState;
struct ColliderState;

// What a Bullet collision object stands for; its user pointer points here. Internal to the layer.
struct PhysicsProxy {
    enum class Role : std::uint8_t {
        Body,     // a rigid body with its solid colliders (one shape, or a compound of several)
        Static,   // a collider without a rigid body
        Trigger,  // a trigger collider of a rigid body, carried along as an object of its own
    };

    Role role = Role::Static;
    bool dynamic = false;  // moves under the solver: a non-kinematic body or one of its triggers
    int layer = 0;
    BodyState* body = nullptr;  // Body and Trigger roles
    // Static and Trigger roles; Body role: its only solid collider, if it has one.
    ColliderState* collider = nullptr;
};

}  // namespace platform::physics
