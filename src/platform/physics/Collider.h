#pragma once

#include <memory>

#include "platform/core/Behaviour.h"
#include "platform/core/ServiceMembership.h"
#include "platform/data/TypeRegistry.h"
#include "platform/physics/PhysicsMath.h"

class btConvexInternalShape;

namespace platform {

class PhysicsWorld;
class RigidBody;

namespace physics {
struct ColliderState;
}  // namespace physics

// The shape of an object in the physics world: a box, a sphere or a capsule, centred at `_center`
// in the object's local space and sized by the object's world scale. It belongs to the nearest
// rigid body on its object or an ancestor (its attached body); with none it is static. A trigger
// collider never pushes: it only reports what enters it.
//
// It joins the world while it is live (enabled and its object active) and leaves when it stops
// being live. A static collider is placed when it joins; to move a collider, give it a body. Its
// object's layer is read when it joins and again at each step.
class Collider : public Behaviour {
public:
    static void Reflect(TypeBuilder<Collider>& type);

    Collider();
    ~Collider() override;

    bool IsTrigger() const { return _isTrigger; }
    // Takes effect at the next step; a pair that touches when the flag changes begins anew as the
    // new kind (a contact becomes a trigger entry, and back).
    void SetTrigger(bool trigger);
    Vec3 Center() const { return _center; }

    // The body this collider moves with; nullptr for a static collider or one outside the world.
    RigidBody* AttachedRigidBody() const;
    bool InWorld() const;

    // The point of this collider nearest to `worldPoint` (the point itself when it lies inside),
    // at the object's current pose.
    Vec3 ClosestPoint(Vec3 worldPoint) const;
    // The collider's frame in the world: the centre, with the object's rotation.
    physics::Pose WorldFrame() const;
    // The object's world scale as absolute values, which sizes the shape.
    Vec3 WorldScale() const;

    // The shape at unit scale, and how a world scale (absolute values) resizes it.
    virtual std::unique_ptr<btConvexInternalShape> BuildShape() const = 0;
    virtual void FitShape(btConvexInternalShape& shape, Vec3 scale) const = 0;

    void OnEnabled() override;
    void OnDisabled() override;

protected:
    // In the collider's own frame (origin at the centre, the object's axes), scaled by `scale`.
    virtual Vec3 ClosestPointLocal(Vec3 localPoint, Vec3 scale) const = 0;

private:
    bool _isTrigger = false;
    Vec3 _center{0.0f};

    ServiceMembership<PhysicsWorld, Collider> _physics;
    physics::ColliderState* _state = nullptr;  // the world's record of this collider, from its first join
};

}  // namespace platform
