#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/PhysicsMath.h"
#include "platform/physics/PhysicsProxy.h"

class btCompoundShape;
class btRigidBody;

namespace platform {

class RigidBody;
class SceneObject;
class Transform;

namespace physics {

struct ColliderState;

// What the physics world keeps of one rigid body, from its first join until the component is
// destroyed: the Bullet object, its shape, and what each step reads and writes. The component keeps
// only its authored settings. Internal to the physics layer.
struct BodyState {
    // The parent version of a body whose last reading was not composed from its parent body's.
    static constexpr std::uint64_t NotComposed = ~std::uint64_t{0};
    static constexpr std::uint64_t NeverRead = ~std::uint64_t{0};

    explicit BodyState(RigidBody& owner);
    ~BodyState();
    BodyState(const BodyState&) = delete;
    BodyState& operator=(const BodyState&) = delete;

    // The pose of the Bullet body (the frame of its shape), and that of the owner's object.
    Pose BulletPose() const;
    Pose ObjectPose() const { return BulletPose() * offset.Inverse(); }
    bool IsMoving() const;
    void Wake();

    // What every step looks at of every body comes first, to share as few cache lines as it can.
    RigidBody& owner;
    // The owner's object and transform, which it keeps for life, at hand for the step.
    const SceneObject& object;
    Transform& transform;
    bool inWorld = false;
    bool kinematic = false;  // the owner's setting when the Bullet objects were last built
    bool readingChanged = true;
    bool plainShape = false;  // every collider on the body's own object, none a trigger
    bool awakeAtStepStart = false;
    bool movedInStep = false;    // dynamic, and awake at the start or the end of the last step
    bool poseUnwritten = false;  // moved by a step whose pose its transform does not hold yet
    int depth = 0;  // parents above the object: poses are written parents first
    std::uint64_t readInStep = 0;
    // Advances whenever a reading finds the pose or scale changed, so that the bodies below can tell
    // whether this one moved since they were read, however many readings lie between.
    std::uint64_t readingVersion = 0;
    // The body on the object's parent (if any), whose reading saves walking the rest of the way up,
    // and its version when this body was composed from it.
    const Transform* parentTransform = nullptr;
    const RigidBody* parentComponent = nullptr;
    BodyState* parentBody = nullptr;  // its record, once it has joined
    std::uint64_t parentVersionRead = NotComposed;
    // The object's world-pose version when it was last read; NeverRead before the first reading.
    std::uint64_t transformVersionRead = NeverRead;
    PhysicsProxy proxy;
    WorldReading reading;  // the object's world pose of the current step

    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderState*> colliders;  // in join order
    std::vector<BodyState*> carried;        // the bodies anywhere below its object (kept for the step)
    std::vector<ColliderState*> solid;      // the colliders in the body's own shape, in its child order
    Pose offset;                            // the body frame in the object's frame
    Pose written;                           // the object's world pose as the world last left it
    Vec3 velocityAtStepStart{0.0f};
    Vec3 angularVelocityAtStepStart{0.0f};
    // Gathered since the last step, spent by the next one (see ForceMode).
    Vec3 pendingForce{0.0f};
    Vec3 pendingTorque{0.0f};
    Vec3 pendingAcceleration{0.0f};
    Vec3 pendingAngularAcceleration{0.0f};
    float smallestHalfSize = 0.0f;  // of the body's colliders, world units; a step moving less is not swept
};

}  // namespace physics
}  // namespace platform
