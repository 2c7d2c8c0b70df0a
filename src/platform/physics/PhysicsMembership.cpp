#include "platform/physics/PhysicsMembership.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <btBulletDynamicsCommon.h>

#include "platform/core/SceneObject.h"
#include "platform/physics/BodyState.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderState.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SimulationWorld.h"

namespace platform::physics {

namespace {

// The inertia of a body without a shape: a ball of half a unit's radius.
constexpr float ShapelessInertia = 0.1f;

bool InBullet(const btCollisionObject* object) {
    return object != nullptr && object->getBroadphaseHandle() != nullptr;
}

Pose ObjectWorldPose(const SceneObject& object) {
    return ReadWorld(object.GetTransform()).pose;
}

void SortByJoinOrder(std::vector<ColliderState*>& colliders) {
    std::sort(colliders.begin(), colliders.end(),
              [](const ColliderState* a, const ColliderState* b) { return a->id < b->id; });
}

}  // namespace

PhysicsMembership::PhysicsMembership(const PhysicsSettings& settings, Log& log)
    : _settings(settings), _simulation(std::make_unique<SimulationWorld>(settings)), _joints(*this, log) {}

PhysicsMembership::~PhysicsMembership() {
    // The engine unloads every scene before its services go; whatever is left leaves Bullet before
    // the records and the Bullet world are freed.
    for (BodyState* body : _bodies) {
        Withdraw(*body);
    }
    for (ColliderState* collider : _statics) {
        _simulation->World().removeCollisionObject(collider->standalone.get());
    }
}

BodyState& PhysicsMembership::StateOf(RigidBody& body) {
    std::unique_ptr<BodyState>& state = _bodyStates[&body];
    if (state == nullptr) {
        state = std::make_unique<BodyState>(body);
    }
    return *state;
}

BodyState* PhysicsMembership::FindState(const RigidBody& body) const {
    const auto found = _bodyStates.find(&body);
    return found != _bodyStates.end() ? found->second.get() : nullptr;
}

ColliderState& PhysicsMembership::StateOf(Collider& collider) {
    std::unique_ptr<ColliderState>& state = _colliderStates[&collider];
    if (state == nullptr) {
        state = std::make_unique<ColliderState>(collider);
    }
    return *state;
}

// ---- Colliders ----

void PhysicsMembership::Join(Collider& component) {
    ColliderState& collider = StateOf(component);
    if (collider.InWorld()) {
        return;
    }
    collider.id = _nextId++;
    collider.RefreshShape(component.WorldScale());
    if (BodyState* body = NearestBody(component, nullptr)) {
        Attach(collider, *body);
    } else {
        AddStatic(collider);
    }
}

void PhysicsMembership::Leave(Collider& component) {
    ColliderState& collider = StateOf(component);
    if (!collider.InWorld()) {
        return;
    }
    if (collider.attachedBody != nullptr) {
        Detach(collider);
    } else {
        RemoveStatic(collider);
    }
    collider.id = 0;
}

void PhysicsMembership::Release(Collider& component) {
    Leave(component);
    _colliderStates.erase(&component);
}

void PhysicsMembership::Changed(Collider& component) {
    ColliderState& collider = StateOf(component);
    if (collider.attachedBody != nullptr) {
        Rebuild(*collider.attachedBody);
    } else {
        Refile(collider);
    }
}

void PhysicsMembership::Refile(ColliderState& collider) {
    _simulation->World().removeCollisionObject(collider.standalone.get());
    InsertStatic(collider);
}

BodyState* PhysicsMembership::NearestBody(const Collider& collider, const BodyState* leaving) const {
    for (const Transform* current = &collider.GetTransform(); current != nullptr; current = current->Parent()) {
        for (const auto& component : current->Object().Components()) {
            const auto* body = dynamic_cast<const RigidBody*>(component.get());
            BodyState* state = body != nullptr ? FindState(*body) : nullptr;
            if (state != nullptr && state->inWorld && state != leaving) {
                return state;
            }
        }
    }
    return nullptr;
}

void PhysicsMembership::Attach(ColliderState& collider, BodyState& body) {
    Withdraw(body);
    collider.attachedBody = &body;
    body.colliders.push_back(&collider);
    SortByJoinOrder(body.colliders);
    Insert(body);
}

void PhysicsMembership::Detach(ColliderState& collider) {
    BodyState& body = *collider.attachedBody;
    Withdraw(body);
    if (InBullet(collider.standalone.get())) {
        _simulation->World().removeCollisionObject(collider.standalone.get());
    }
    body.colliders.erase(std::find(body.colliders.begin(), body.colliders.end(), &collider));
    collider.attachedBody = nullptr;
    Insert(body);
}

void PhysicsMembership::AddStatic(ColliderState& collider) {
    _statics.push_back(&collider);
    InsertStatic(collider);
}

void PhysicsMembership::RemoveStatic(ColliderState& collider) {
    _simulation->World().removeCollisionObject(collider.standalone.get());
    _statics.erase(std::find(_statics.begin(), _statics.end(), &collider));
}

void PhysicsMembership::InsertStatic(ColliderState& collider) {
    const Collider& component = collider.owner;
    if (collider.standalone == nullptr) {
        collider.standalone = std::make_unique<btCollisionObject>();
    }
    collider.RefreshShape(component.WorldScale());
    btCollisionObject& object = *collider.standalone;
    object.setCollisionShape(collider.shape.get());
    object.setWorldTransform(ToBullet(component.WorldFrame()));
    object.setInterpolationWorldTransform(object.getWorldTransform());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (component.IsTrigger()) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    object.setCollisionFlags(flags);
    collider.proxy = {PhysicsProxy::Role::Static, false, component.Object().Layer(), nullptr, &collider};
    object.setUserPointer(&collider.proxy);
    _simulation->World().addCollisionObject(&object, _simulation->GroupOf(collider.proxy.layer),
                                            _simulation->MaskOf(collider.proxy.layer));
    // Static objects rest: only moving partners make their pairs worth testing.
    object.forceActivationState(ISLAND_SLEEPING);
}

// ---- Bodies ----

void PhysicsMembership::Join(RigidBody& component) {
    BodyState& body = StateOf(component);
    if (body.inWorld) {
        return;
    }
    if (body.body == nullptr) {
        body.compound = std::make_unique<btCompoundShape>(false, 0);
        btRigidBody::btRigidBodyConstructionInfo info(component.Mass(), nullptr, body.compound.get());
        body.body = std::make_unique<btRigidBody>(info);
        body.body->setUserPointer(&body.proxy);
    }
    body.body->setLinearVelocity(btVector3(0, 0, 0));
    body.body->setAngularVelocity(btVector3(0, 0, 0));
    body.body->clearForces();
    body.pendingForce = body.pendingTorque = body.pendingAcceleration = body.pendingAngularAcceleration =
        Vec3(0.0f);
    body.inWorld = true;
    body.depth = ReadWorld(component.GetTransform()).depth;
    const auto at = std::upper_bound(_bodies.begin(), _bodies.end(), body.depth,
                                     [](int depth, const BodyState* other) { return depth < other->depth; });
    _bodies.insert(at, &body);
    Adopt(body);
    SortByJoinOrder(body.colliders);
    Insert(body);
}

void PhysicsMembership::Adopt(BodyState& body) {
    std::vector<ColliderState*> adopted;
    std::vector<const Transform*> pending{&body.owner.GetTransform()};
    while (!pending.empty()) {
        const Transform* current = pending.back();
        pending.pop_back();
        for (const auto& component : current->Object().Components()) {
            auto* collider = dynamic_cast<Collider*>(component.get());
            const auto found = collider != nullptr ? _colliderStates.find(collider) : _colliderStates.end();
            if (found == _colliderStates.end() || !found->second->InWorld()) {
                continue;
            }
            ColliderState& state = *found->second;
            if (state.attachedBody != &body && NearestBody(*collider, nullptr) == &body) {
                adopted.push_back(&state);
            }
        }
        for (const Transform* child : current->Children()) {
            pending.push_back(child);
        }
    }
    SortByJoinOrder(adopted);
    for (ColliderState* collider : adopted) {
        if (collider->attachedBody != nullptr) {
            Detach(*collider);
        } else {
            RemoveStatic(*collider);
        }
        collider->attachedBody = &body;
        body.colliders.push_back(collider);
    }
}

void PhysicsMembership::Leave(RigidBody& component) {
    BodyState& body = StateOf(component);
    if (!body.inWorld) {
        return;
    }
    Withdraw(body);
    body.inWorld = false;
    _bodies.erase(std::find(_bodies.begin(), _bodies.end(), &body));
    ++_rosterVersion;
    std::vector<ColliderState*> colliders = std::move(body.colliders);
    body.colliders.clear();
    body.solid.clear();
    for (ColliderState* collider : colliders) {
        collider->attachedBody = nullptr;
        if (BodyState* other = NearestBody(collider->owner, &body)) {
            Attach(*collider, *other);
        } else {
            AddStatic(*collider);
        }
    }
}

void PhysicsMembership::Release(RigidBody& component) {
    Leave(component);
    _bodyStates.erase(&component);
}

void PhysicsMembership::Changed(RigidBody& component) {
    BodyState& body = StateOf(component);
    body.pendingForce = body.pendingTorque = body.pendingAcceleration = body.pendingAngularAcceleration =
        Vec3(0.0f);
    Rebuild(body);
}

void PhysicsMembership::Withdraw(BodyState& body) {
    if (!InBullet(body.body.get())) {
        return;
    }
    _joints.ReleaseJointsOf(body);
    for (ColliderState* collider : body.colliders) {
        if (InBullet(collider->standalone.get())) {
            _simulation->World().removeCollisionObject(collider->standalone.get());
        }
    }
    _simulation->World().removeRigidBody(body.body.get());
}

void PhysicsMembership::Rebuild(BodyState& body) {
    Withdraw(body);
    Insert(body);
}

void PhysicsMembership::Insert(BodyState& body) {
    ++_rosterVersion;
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
        auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(body.solid.size()));
        for (const ColliderState* collider : body.solid) {
            compound->addChildShape(ToBullet(collider->frameInBody), collider->shape.get());
        }
        body.offset = Pose{};
        bullet.setCollisionShape(compound.get());
        body.compound = std::move(compound);
    }
    body.proxy = {PhysicsProxy::Role::Body, !component.IsKinematic(), component.Object().Layer(), &body,
                  body.solid.size() == 1 ? body.solid.front() : nullptr};
    MeasureShape(body);
    ApplyMotionSettings(body);
    const btTransform pose = ToBullet(objectPose * body.offset);
    bullet.setWorldTransform(pose);
    bullet.setInterpolationWorldTransform(pose);
    body.written = objectPose;
    _simulation->World().addRigidBody(&bullet, _simulation->GroupOf(body.proxy.layer),
                                      _simulation->MaskOf(body.proxy.layer));
    if (component.IsKinematic()) {
        bullet.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        bullet.forceActivationState(ACTIVE_TAG);
        bullet.setDeactivationTime(0.0f);
    }
    InsertTriggers(body, objectPose);
    _joints.UpdateJointsOf(body);
}

void PhysicsMembership::InsertTriggers(BodyState& body, const Pose& objectPose) {
    for (ColliderState* collider : body.colliders) {
        if (!collider->owner.IsTrigger()) {
            continue;
        }
        if (collider->standalone == nullptr) {
            collider->standalone = std::make_unique<btCollisionObject>();
        }
        btCollisionObject& object = *collider->standalone;
        object.setCollisionShape(collider->shape.get());
        object.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        collider->proxy = {PhysicsProxy::Role::Trigger, !body.owner.IsKinematic(),
                           collider->owner.Object().Layer(), &body, collider};
        object.setUserPointer(&collider->proxy);
        object.setWorldTransform(ToBullet(objectPose * collider->frameInBody));
        _simulation->World().addCollisionObject(&object, _simulation->GroupOf(collider->proxy.layer),
                                                _simulation->MaskOf(collider->proxy.layer));
        object.forceActivationState(DISABLE_DEACTIVATION);
    }
}

void PhysicsMembership::Resize(BodyState& body) {
    const Pose objectPose = ObjectWorldPose(body.owner.Object());
    const Pose toObject = objectPose.Inverse();
    for (ColliderState* collider : body.colliders) {
        collider->frameInBody = toObject * collider->owner.WorldFrame();
    }
    if (body.solid.size() == 1) {
        body.offset = body.solid.front()->frameInBody;
    } else {
        for (std::size_t i = 0; i < body.solid.size(); ++i) {
            body.compound->updateChildTransform(static_cast<int>(i), ToBullet(body.solid[i]->frameInBody), false);
        }
        body.compound->recalculateLocalAabb();
    }
    ApplyMotionSettings(body);
    MeasureShape(body);
    body.body->setWorldTransform(ToBullet(objectPose * body.offset));
    if (!body.owner.IsKinematic()) {
        body.body->setInterpolationWorldTransform(body.body->getWorldTransform());
    }
    body.written = objectPose;
    body.Wake();
    PlaceTriggers(body);
}

void PhysicsMembership::MeasureShape(BodyState& body) {
    const SceneObject& object = body.owner.Object();
    body.plainShape = std::all_of(body.colliders.begin(), body.colliders.end(), [&object](const ColliderState* collider) {
        return &collider->owner.Object() == &object && !collider->owner.IsTrigger();
    });
    body.smallestHalfSize = std::numeric_limits<float>::infinity();
    for (const ColliderState* collider : body.colliders) {
        body.smallestHalfSize = std::min(body.smallestHalfSize, SimulationWorld::SmallestHalfSize(*collider->shape));
    }
    if (body.colliders.empty()) {
        body.smallestHalfSize = 0.0f;
    }
}

void PhysicsMembership::ApplyMotionSettings(BodyState& body) {
    const RigidBody& component = body.owner;
    btRigidBody& bullet = *body.body;
    if (component.IsKinematic()) {
        bullet.setCollisionFlags(bullet.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        bullet.setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
        bullet.setCollisionFlags(bullet.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        const float mass = std::max(component.Mass(), 1e-6f);
        btVector3 inertia(ShapelessInertia * mass, ShapelessInertia * mass, ShapelessInertia * mass);
        if (!body.solid.empty()) {
            bullet.getCollisionShape()->calculateLocalInertia(mass, inertia);
        } else if (!body.colliders.empty()) {
            body.colliders.front()->shape->calculateLocalInertia(mass, inertia);
        }
        bullet.setMassProps(mass, inertia);
    }
    bullet.updateInertiaTensor();
    // Bullet damps by (1 - d)^dt per step: d = 1 - e^(-rate) gives the decay e^(-rate · t).
    bullet.setDamping(1.0f - std::exp(-std::max(component.Drag(), 0.0f)),
                      1.0f - std::exp(-std::max(component.AngularDrag(), 0.0f)));
    if (!component.IsKinematic() && component.UseGravity()) {
        bullet.setFlags(bullet.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        bullet.setGravity(ToBullet(_settings.gravity));
    } else {
        bullet.setFlags(bullet.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        bullet.setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsMembership::PlaceTriggers(BodyState& body) {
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

void PhysicsMembership::RebuildSimulation() {
    for (BodyState* body : _bodies) {
        Withdraw(*body);
    }
    for (ColliderState* collider : _statics) {
        _simulation->World().removeCollisionObject(collider->standalone.get());
    }
    _simulation = std::make_unique<SimulationWorld>(_settings);
    for (ColliderState* collider : _statics) {
        InsertStatic(*collider);
    }
    for (BodyState* body : _bodies) {
        Insert(*body);
    }
}

}  // namespace platform::physics
