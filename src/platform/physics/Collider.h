#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"
#include "platform/physics/PhysicsMath.h"
#include "platform/physics/PhysicsProxy.h"

class btCollisionObject;
class btConvexInternalShape;

namespace platform {

class PhysicsWorld;
class RigidBody;

namespace physics {
class ContactTracker;
class SimulationWorld;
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
    RigidBody* AttachedRigidBody() const { return _attachedBody; }
    bool InWorld() const { return _id != 0; }

    // The point of this collider nearest to `worldPoint` (the point itself when it lies inside),
    // at the object's current pose.
    Vec3 ClosestPoint(Vec3 worldPoint) const;

    void OnEnabled() override;
    void OnDisabled() override;

protected:
    // The shape at unit scale, and how a world scale (absolute values) resizes it.
    virtual std::unique_ptr<btConvexInternalShape> BuildShape() const = 0;
    virtual void FitShape(btConvexInternalShape& shape, Vec3 scale) const = 0;
    // In the collider's own frame (origin at the centre, the object's axes), scaled by `scale`.
    virtual Vec3 ClosestPointLocal(Vec3 localPoint, Vec3 scale) const = 0;

private:
    friend class PhysicsWorld;
    friend class RigidBody;
    friend class physics::ContactTracker;
    friend class physics::SimulationWorld;

    // The collider's frame in the world: the centre, with the object's rotation.
    physics::Pose WorldFrame() const;
    Vec3 WorldScale() const;
    // Makes the shape on first use and resizes it to `worldScale` (the object's, as absolute values);
    // true when the size changed.
    bool RefreshShape(Vec3 worldScale);

    bool _isTrigger = false;
    Vec3 _center{0.0f};

    PhysicsWorld* _world = nullptr;
    std::uint32_t _id = 0;  // order of joining the world; 0 outside it
    RigidBody* _attachedBody = nullptr;
    physics::PhysicsProxy _proxy;
    std::unique_ptr<btConvexInternalShape> _shape;
    std::unique_ptr<btCollisionObject> _standalone;  // for a static collider or a body's trigger
    Vec3 _shapeScale{0.0f};
    physics::Pose _frameInBody;  // the collider's frame in its body object's (unscaled) frame
};

}  // namespace platform
