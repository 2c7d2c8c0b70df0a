#pragma once

#include <cstdint>
#include <memory>

#include "platform/physics/PhysicsMath.h"
#include "platform/physics/PhysicsProxy.h"

class btCollisionObject;
class btConvexInternalShape;

namespace platform {

class Collider;

namespace physics {

struct BodyState;

// What the physics world keeps of one collider, from its first join until the component is
// destroyed: its shape at the current size, its own Bullet object when it has one, and the body it
// belongs to. Internal to the physics layer.
struct ColliderState {
    explicit ColliderState(Collider& owner);
    ~ColliderState();
    ColliderState(const ColliderState&) = delete;
    ColliderState& operator=(const ColliderState&) = delete;

    // Makes the shape on first use and resizes it to `worldScale` (the object's, as absolute values);
    // true when the size changed.
    bool RefreshShape(Vec3 worldScale);
    bool InWorld() const { return id != 0; }

    Collider& owner;
    std::uint32_t id = 0;  // order of joining the world; 0 outside it
    BodyState* attachedBody = nullptr;
    PhysicsProxy proxy;
    std::unique_ptr<btConvexInternalShape> shape;
    std::unique_ptr<btCollisionObject> standalone;  // for a static collider or a body's trigger
    Vec3 shapeScale{0.0f};
    Pose frameInBody;  // the collider's frame in its body object's (unscaled) frame
};

}  // namespace physics
}  // namespace platform
