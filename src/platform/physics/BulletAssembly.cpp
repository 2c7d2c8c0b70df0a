/*
 * Builds Bullet objects from the collider and body records and keeps them in line with changes of
 * shape, kind, scale and settings. Static colliders and triggers get an object of their own, while
 * a body's solid colliders form the body's shape: bare if there is one, in a compound otherwise.
 * Insert fixes the body frame and sets mass and gravity before the body enters the world, then
 * adds its triggers and lastly its joints; Withdraw goes the opposite way. Resize and
 * PlaceTriggers rely on the frames and the order of solid colliders that Insert recorded.
 */
#include "platform/physics/BulletAssembly.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <btBulletDynamicsCommon.h>

#include "platform/core/SceneObject.h"
#include "platform/physics/BodyState.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderState.h"
#include "platform/physics/PhysicsJoints.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SimulationWorld.h"

namespace platform::physics {

namespace {

// The inertia of a body without a shape: a ball of half a unit's radius.
constexpr float ShapelessInertia = 0.1f;

// Bullet gives an object a broadphase handle when it enters a world and clears it on removal, so
// the handle itself tells membership.
bool InBullet(const btCollisionObject* object) {
    return object != nullptr && object->getBroadphaseHandle() != nullptr;
}

Pose ObjectWorldPose(const SceneObject& object) {
    return ReadWorld(object.GetTransform()).pose;
}

}  // namespace

// Both references are kept, so the settings and the joints must outlive this object. The settings
// are read again whenever motion settings are applied or a fresh world is made.
BulletAssembly::BulletAssembly(const PhysicsSettings& settings, PhysicsJoints& joints)
    : _settings(settings), _simulation(std::make_unique<SimulationWorld>(settings)), _joints(joints) {}

BulletAssembly::~BulletAssembly() = default;

// Expects the collider to be in the world. Its Bullet object is kept, and InsertStatic uses it
// again.
void BulletAssembly::RemoveStatic(ColliderState& collider) {
    _simulation->World().removeCollisionObject(collider.standalone.get());
}

// The trigger may already be out, since Withdraw takes a body's triggers along with the body.
void BulletAssembly::RemoveTrigger(ColliderState& collider) {
    if (InBullet(collider.standalone.get())) {
        _simulation->World().removeCollisionObject(collider.standalone.get());
    }
}

// Bullet takes the collision group and mask when an object is added, so a new layer only counts
// after removal and a fresh insertion.
void BulletAssembly::Refile(ColliderState& collider) {
    _simulation->World().removeCollisionObject(collider.standalone.get());
    InsertStatic(collider);
}

void BulletAssembly::InsertStatic(ColliderState& collider) {
    const Collider& component = collider.owner;
    if (collider.standalone == nullptr) {
        collider.standalone = std::make_unique<btCollisionObject>();
    }
    collider.RefreshShape(component.WorldScale());
    btCollisionObject& object = *collider.standalone;
    object.setCollisionShape(collider.shape.get());
    object.setWorldTransform(ToBullet(component.WorldFrame()));
    // Bullet keeps this second transform apart from the first; without the copy it would still
    // hold an earlier placing.
    object.setInterpolationWorldTransform(object.getWorldTransform());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (component.IsTrigger()) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    object.setCollisionFlags(flags);
    collider.proxy = {PhysicsProxy::Role::Static, false, component.Object().Layer(), nullptr, &collider};
    // Bullet holds the bare address of the proxy, so the collider's record must stay where it is
    // while the object is in the world.
    object.setUserPointer(&collider.proxy);
    _simulation->World().addCollisionObject(&object, _simulation->GroupOf(collider.proxy.layer),
                                            _simulation->MaskOf(collider.proxy.layer));
    // Static objects rest: only moving partners make their pairs worth testing.
    object.forceActivationState(ISLAND_SLEEPING);
}

// Takes the body out of the world but keeps its Bullet objects for the next Insert. A body that is
// not in the world is left alone, which lets Rebuild serve both cases.
void BulletAssembly::Withdraw(BodyState& body) {
    if (!InBullet(body.body.get())) {
        return;
    }
    // Joints go first, because a Bullet constraint refers to the bodies it connects.
    _joints.ReleaseJointsOf(body);
    for (ColliderState* collider : body.colliders) {
        // Asks Bullet rather than IsTrigger: a collider that has just stopped being a trigger
        // still has its object in the world and must leave too.
        if (InBullet(collider->standalone.get())) {
            _simulation->World().removeCollisionObject(collider->standalone.get());
        }
    }
    _simulation->World().removeRigidBody(body.body.get());
}

bool BulletAssembly::Built(const BodyState& body) const {
    return InBullet(body.body.get());
}

void BulletAssembly::Rebuild(BodyState& body) {
    Withdraw(body);
    Insert(body);
}

// Expects the body's Bullet object and compound to exist and the body to be out of the world.
// Colliders and settings are read anew, so this is where a changed trigger flag or kinematic
// setting takes hold.
void BulletAssembly::Insert(BodyState& body) {
    ++_insertions;
    const RigidBody& component = body.owner;
    body.kinematic = component.IsKinematic();
    btRigidBody& bullet = *body.body;
    const Pose objectPose = ObjectWorldPose(component.Object());
    const Pose toObject = objectPose.Inverse();
    body.solid.clear();
    for (ColliderState* collider : body.colliders) {
        collider->RefreshShape(collider->owner.WorldScale());
        collider->frameInBody = toObject * collider->owner.WorldFrame();
        if (!collider->owner.IsTrigger()) {
            body.solid.push_back(collider);
        }
    }
    if (body.solid.size() == 1) {
        // One collider: the body's frame is the collider's, so Bullet simulates the bare shape.
        body.offset = body.solid.front()->frameInBody;
        bullet.setCollisionShape(body.solid.front()->shape.get());
    } else {
        // A body with no solid collider also comes here and gets a compound without children.
        // Child i is solid[i], and Resize depends on that order.
        btCompoundShape& compound = EmptiedCompound(body);
        for (const ColliderState* collider : body.solid) {
            compound.addChildShape(ToBullet(collider->frameInBody), collider->shape.get());
        }
        body.offset = Pose{};
        bullet.setCollisionShape(&compound);
    }
    // The proxy names a collider only when it is the sole solid one; for a compound the field
    // stays null.
    body.proxy = {PhysicsProxy::Role::Body, !component.IsKinematic(), component.Object().Layer(), &body,
                  body.solid.size() == 1 ? body.solid.front() : nullptr};
    MeasureShape(body);
    // Has to follow setCollisionShape, as the inertia is computed from that shape, and precede
    // addRigidBody, which gives the body the world's gravity unless the flag set here forbids it.
    ApplyMotionSettings(body);
    // With the object at x = 10 and a single solid collider 2 units further along x, neither
    // rotated, the offset is 2 and the Bullet body sits at x = 12. With a compound the offset is
    // the identity and the body sits at 10. ObjectPose takes the offset off again.
    const btTransform pose = ToBullet(objectPose * body.offset);
    bullet.setWorldTransform(pose);
    bullet.setInterpolationWorldTransform(pose);
    body.written = objectPose;
    _simulation->World().addRigidBody(&bullet, _simulation->GroupOf(body.proxy.layer),
                                      _simulation->MaskOf(body.proxy.layer));
    // A kinematic body never falls asleep; a dynamic one starts awake with its idle time at zero.
    if (component.IsKinematic()) {
        bullet.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        bullet.forceActivationState(ACTIVE_TAG);
        bullet.setDeactivationTime(0.0f);
    }
    InsertTriggers(body, objectPose);
    // Joints come last, when the body they attach to is back in the world.
    _joints.UpdateJointsOf(body);
}

// The body is out of Bullet's world here, so nothing holds on to its compound: it is refilled rather
// than made anew, which keeps a bullet that turns trigger and back with every shot from allocating.
// Emptied, its bounds are reset as a new compound's are, so the children give the same shape.
btCompoundShape& BulletAssembly::EmptiedCompound(BodyState& body) {
    btCompoundShape& compound = *body.compound;
    // Removing from the end leaves the remaining children at their indices.
    while (compound.getNumChildShapes() > 0) {
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    }
    compound.recalculateLocalAabb();
    return compound;
}

// Gives each trigger collider an object of its own, which reports overlaps without pushing
// anything. The shapes and frameInBody must be up to date, as Insert leaves them.
void BulletAssembly::InsertTriggers(BodyState& body, const Pose& objectPose) {
    for (ColliderState* collider : body.colliders) {
        if (!collider->owner.IsTrigger()) {
            continue;
        }
        if (collider->standalone == nullptr) {
            collider->standalone = std::make_unique<btCollisionObject>();
        }
        btCollisionObject& object = *collider->standalone;
        object.setCollisionShape(collider->shape.get());
        object.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // The layer is that of the collider's own object, which may differ from the body's.
        collider->proxy = {PhysicsProxy::Role::Trigger, !body.owner.IsKinematic(),
                           collider->owner.Object().Layer(), &body, collider};
        object.setUserPointer(&collider->proxy);
        object.setWorldTransform(ToBullet(objectPose * collider->frameInBody));
        _simulation->World().addCollisionObject(&object, _simulation->GroupOf(collider->proxy.layer),
                                                _simulation->MaskOf(collider->proxy.layer));
        // Bullet skips a pair when both objects are inactive; a trigger that stays active is still
        // tested against sleeping partners.
        object.forceActivationState(DISABLE_DEACTIVATION);
    }
}

// Works in place, without leaving the world, so the set of solid colliders must be the one Insert
// saw. It does not refresh the shapes: they must already have their new size, since inertia and
// smallest half size are measured from them.
void BulletAssembly::Resize(BodyState& body) {
    const Pose objectPose = ObjectWorldPose(body.owner.Object());
    const Pose toObject = objectPose.Inverse();
    for (ColliderState* collider : body.colliders) {
        collider->frameInBody = toObject * collider->owner.WorldFrame();
    }
    if (body.solid.size() == 1) {
        body.offset = body.solid.front()->frameInBody;
    } else {
        // Passing false puts off the compound's bounds, which are then recomputed once after the
        // loop instead of once per child. They must be right before ApplyMotionSettings, because
        // Bullet derives a compound's inertia from them.
        for (std::size_t i = 0; i < body.solid.size(); ++i) {
            body.compound->updateChildTransform(static_cast<int>(i), ToBullet(body.solid[i]->frameInBody),
                                                false);
        }
        body.compound->recalculateLocalAabb();
    }
    ApplyMotionSettings(body);
    MeasureShape(body);
    body.body->setWorldTransform(ToBullet(objectPose * body.offset));
    // Bullet derives a kinematic body's velocity from the gap between its interpolation and world
    // transforms, so that body's interpolation transform is left untouched.
    if (!body.owner.IsKinematic()) {
        body.body->setInterpolationWorldTransform(body.body->getWorldTransform());
    }
    body.written = objectPose;
    body.Wake();
    // Reads the pose back through the Bullet body and its offset, so both must be set by now.
    PlaceTriggers(body);
}

void BulletAssembly::MeasureShape(BodyState& body) {
    const SceneObject& object = body.owner.Object();
    // Also true for a body without colliders.
    body.plainShape =
        std::all_of(body.colliders.begin(), body.colliders.end(), [&object](const ColliderState* collider) {
            return &collider->owner.Object() == &object && !collider->owner.IsTrigger();
        });
    // Starting from infinity lets the first collider set the value. Triggers count here as well as
    // solid colliders.
    body.smallestHalfSize = std::numeric_limits<float>::infinity();
    for (const ColliderState* collider : body.colliders) {
        body.smallestHalfSize =
            std::min(body.smallestHalfSize, SimulationWorld::SmallestHalfSize(*collider->shape));
    }
    // Without colliders the infinity would remain, so it becomes 0.
    if (body.colliders.empty()) {
        body.smallestHalfSize = 0.0f;
    }
}

void BulletAssembly::ApplyMotionSettings(BodyState& body) {
    const RigidBody& component = body.owner;
    btRigidBody& bullet = *body.body;
    if (component.IsKinematic()) {
        bullet.setCollisionFlags(bullet.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Zero mass means infinite mass to Bullet, so no force or contact moves the body.
        bullet.setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
        bullet.setCollisionFlags(bullet.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // The floor keeps a dynamic body dynamic, as Bullet would treat a mass of 0 as static.
        const float mass = std::max(component.Mass(), 1e-6f);
        btVector3 inertia(ShapelessInertia * mass, ShapelessInertia * mass, ShapelessInertia * mass);
        // A body with only triggers borrows the first one's shape for its inertia, since its own
        // compound is empty. Without any collider the ball's value stands: 2/5 · 0.5² = 0.1 per
        // unit of mass, so a mass of 5 gives 0.5 about each axis.
        const btCollisionShape* shape = !body.solid.empty()       ? bullet.getCollisionShape()
                                        : !body.colliders.empty() ? body.colliders.front()->shape.get()
                                                                  : nullptr;
        if (shape != nullptr) {
            shape->calculateLocalInertia(mass, inertia);
        }
        bullet.setMassProps(mass, inertia);
        bullet.setSleepingThresholds(SimulationWorld::SleepingSpeed, SimulationWorld::SleepingSpin(shape));
    }
    bullet.updateInertiaTensor();
    // Bullet damps by (1 - d)^dt per step: d = 1 - e^(-rate) gives the decay e^(-rate · t).
    bullet.setDamping(1.0f - std::exp(-std::max(component.Drag(), 0.0f)),
                      1.0f - std::exp(-std::max(component.AngularDrag(), 0.0f)));
    // The flag matters besides the gravity value: without it, adding the body to the world would
    // give it the world's gravity again.
    if (!component.IsKinematic() && component.UseGravity()) {
        bullet.setFlags(bullet.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        bullet.setGravity(ToBullet(_settings.gravity));
    } else {
        bullet.setFlags(bullet.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        bullet.setGravity(btVector3(0, 0, 0));
    }
}

// Equal counts mean there is no trigger to move. The others must have been through InsertTriggers,
// which creates their objects.
void BulletAssembly::PlaceTriggers(BodyState& body) {
    if (body.solid.size() == body.colliders.size()) {
        return;
    }
    const Pose objectPose = body.ObjectPose();
    for (ColliderState* collider : body.colliders) {
        if (collider->owner.IsTrigger()) {
            collider->standalone->setWorldTransform(ToBullet(objectPose * collider->frameInBody));
        }
    }
}

// Everything leaves the old world before that is destroyed. The Bullet objects belong to the
// records and survive the change, but a reference obtained from Simulation() does not. Every
// listed body ends up inserted, including one that was out before.
void BulletAssembly::MoveIntoFreshWorld(const std::vector<BodyState*>& bodies,
                                        const std::vector<ColliderState*>& statics) {
    for (BodyState* body : bodies) {
        Withdraw(*body);
    }
    for (ColliderState* collider : statics) {
        _simulation->World().removeCollisionObject(collider->standalone.get());
    }
    _simulation = std::make_unique<SimulationWorld>(_settings);
    for (ColliderState* collider : statics) {
        InsertStatic(*collider);
    }
    for (BodyState* body : bodies) {
        Insert(*body);
    }
}

}  // namespace platform::physics
