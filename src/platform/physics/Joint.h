#pragma once

#include "platform/core/Behaviour.h"
#include "platform/core/ServiceMembership.h"
#include "platform/data/TypeRegistry.h"
#include "platform/physics/JointLimits.h"
#include "platform/physics/PhysicsMath.h"

namespace platform {

class PhysicsWorld;
class RigidBody;

namespace physics {
struct JointState;
}  // namespace physics

// A constraint between the rigid body on its own object and `_connectedBody` (the world when empty),
// anchored at `_anchor` in the object's local space, with `_axis` (local) as its main axis. The pose
// of the two objects when the joint joins the world (at load, for an authored skeleton) is its rest
// pose. The kinds of joint differ in what they let the bodies do about that anchor.
class Joint : public Behaviour {
public:
    Joint();
    ~Joint() override;

    RigidBody* ConnectedBody() const { return _connectedBody; }
    RigidBody* OwnBody() const;
    Vec3 Anchor() const { return _anchor; }
    Vec3 Axis() const { return _axis; }
    // Whether the joint holds its bodies now: both in the world and at least one of them dynamic.
    bool IsHolding() const;

    // The joint frame in the own object's frame, the axes as the kind's limits read them.
    virtual physics::Pose FrameInObject() const = 0;
    virtual physics::JointLimits Limits() const = 0;

    void OnEnabled() override;
    void OnDisabled() override;

protected:
    // The fields every joint authors, in this order, before its own.
    template <class T>
    static void ReflectJoint(TypeBuilder<T>& type) {
        type.Field("_connectedBody", &T::_connectedBody)
            .Field("_anchor", &T::_anchor)
            .Field("_axis", &T::_axis);
    }
    // The joint frame at the anchor with `x` along the axis (unit) and `z` along `square` (unit,
    // square to `x`).
    physics::Pose FrameAt(Vec3 x, Vec3 z) const;
    // Any unit vector square to the unit vector `axis`, from `preferred` when it is not along it.
    static Vec3 SquareTo(Vec3 axis, Vec3 preferred);
    // The unit axis, or the object's x when the authored one has no length.
    Vec3 UnitAxis() const;

    RigidBody* _connectedBody = nullptr;
    Vec3 _anchor{0.0f};
    Vec3 _axis{1.0f, 0.0f, 0.0f};

private:
    ServiceMembership<PhysicsWorld, Joint> _physics;
    physics::JointState* _state = nullptr;  // the world's record of this joint, from its first join
    mutable RigidBody* _ownBody = nullptr;
};

}  // namespace platform
