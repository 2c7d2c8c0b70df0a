#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include <btBulletDynamicsCommon.h>

#include "platform/engine/Engine.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ContactTracker.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SimulationWorld.h"

namespace platform {

namespace {

using physics::FromBullet;
using physics::PhysicsProxy;
using physics::Pose;
using physics::SimulationWorld;
using physics::ToBullet;

// Rays longer than this are cast again up to just past their first hit: a hit fraction of a very
// long ray loses the precision of the distance.
constexpr float PreciseRayLength = 1000.0f;
constexpr float LongestRay = 1e6f;
// The inertia of a body without a shape: a ball of half a unit's radius.
constexpr float ShapelessInertia = 0.1f;
// The solver converges less in a long step: at 20 ms and Bullet's 10 iterations a falling ragdoll
// swings tens of degrees past its joint limits. Up to 5 ms ten iterations hold them; longer steps get
// iterations in proportion (40 at 20 ms, which come 50 times a second, not 2,000).
constexpr int BaseSolverIterations = 10;
constexpr float BaseIterationStep = 0.005f;

int SolverIterations(float step) {
    return std::max(
        BaseSolverIterations,
        static_cast<int>(std::lround(static_cast<float>(BaseSolverIterations) * step / BaseIterationStep)));
}

bool InBullet(const btCollisionObject* object) {
    return object != nullptr && object->getBroadphaseHandle() != nullptr;
}

Pose ObjectWorldPose(const SceneObject& object) {
    return physics::ReadWorld(object.GetTransform()).pose;
}

bool Reports(const btCollisionObject& object, bool hitTriggers) {
    return hitTriggers || !SimulationWorld::IsTriggerObject(object);
}

class RayCallback : public btCollisionWorld::RayResultCallback {
public:
    RayCallback(LayerMask mask, bool hitTriggers) : _mask(mask), _hitTriggers(hitTriggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto& object = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return _mask.Contains(SimulationWorld::ProxyOf(object).layer) && Reports(object, _hitTriggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        if (result.m_hitFraction >= m_closestHitFraction) {
            return m_closestHitFraction;
        }
        const btCollisionObject& object = *result.m_collisionObject;
        const int child = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = &object;
        collider = SimulationWorld::ColliderOf(object, child);
        normal = normalInWorldSpace ? result.m_hitNormalLocal
                                    : object.getWorldTransform().getBasis() * result.m_hitNormalLocal;
        return result.m_hitFraction;
    }

    Collider* collider = nullptr;
    btVector3 normal{0, 0, 0};

private:
    LayerMask _mask;
    bool _hitTriggers;
};

class OverlapCallback : public btCollisionWorld::ContactResultCallback {
public:
    OverlapCallback(const btCollisionObject& query, LayerMask mask, bool hitTriggers,
                    std::vector<Collider*>& found)
        : _query(query), _mask(mask), _hitTriggers(hitTriggers), _found(found) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto& object = *static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return _mask.Contains(SimulationWorld::ProxyOf(object).layer) && Reports(object, _hitTriggers);
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int indexA,
                             const btCollisionObjectWrapper* b, int, int indexB) override {
        if (point.getDistance() > 0.0f) {
            return 0;
        }
        const bool queryIsA = a->getCollisionObject() == &_query;
        const btCollisionObjectWrapper& other = queryIsA ? *b : *a;
        const int child = queryIsA ? indexB : indexA;
        Collider* collider =
            SimulationWorld::ColliderOf(*other.getCollisionObject(), child >= 0 ? child : other.m_index);
        if (collider != nullptr && std::find(_found.begin(), _found.end(), collider) == _found.end()) {
            _found.push_back(collider);
        }
        return 0;
    }

private:
    const btCollisionObject& _query;
    LayerMask _mask;
    bool _hitTriggers;
    std::vector<Collider*>& _found;
};

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine, PhysicsSettings settings)
    : _engine(engine),
      _settings(settings),
      _simulation(std::make_unique<SimulationWorld>(_settings)),
      _contacts(std::make_unique<physics::ContactTracker>()) {}

PhysicsWorld::~PhysicsWorld() {
    // The engine unloads every scene before its services go; whatever is left only forgets the world.
    for (RigidBody* body : _bodies) {
        Withdraw(*body);
        body->_inWorld = false;
    }
    for (Collider* collider : _statics) {
        _simulation->World().removeCollisionObject(collider->_standalone.get());
        collider->_id = 0;
    }
    for (CharacterJoint* joint : _joints) {
        joint->_joined = false;
    }
}

btDiscreteDynamicsWorld& PhysicsWorld::NativeWorld() {
    return _simulation->World();
}

void PhysicsWorld::SetGravity(Vec3 gravity) {
    _settings.gravity = gravity;
    _simulation->World().setGravity(ToBullet(gravity));
    for (RigidBody* body : _bodies) {
        ApplyMotionSettings(*body);
        body->Wake();
    }
}

// ---- Membership ----

void PhysicsWorld::Join(Collider& collider) {
    if (collider.InWorld()) {
        return;
    }
    collider._id = _nextId++;
    collider.RefreshShape(collider.WorldScale());
    if (RigidBody* body = NearestBody(collider, nullptr)) {
        Attach(collider, body);
    } else {
        AddStatic(collider);
    }
}

void PhysicsWorld::Leave(Collider& collider) {
    if (!collider.InWorld()) {
        return;
    }
    if (collider._attachedBody != nullptr) {
        Detach(collider);
    } else {
        RemoveStatic(collider);
    }
    collider._id = 0;
}

void PhysicsWorld::Changed(Collider& collider) {
    if (collider._attachedBody != nullptr) {
        Rebuild(*collider._attachedBody);
    } else {
        _simulation->World().removeCollisionObject(collider._standalone.get());
        InsertStatic(collider);
    }
}

void PhysicsWorld::Join(RigidBody& body) {
    if (body._inWorld) {
        return;
    }
    if (body._body == nullptr) {
        body._compound = std::make_unique<btCompoundShape>(false, 0);
        btRigidBody::btRigidBodyConstructionInfo info(body._mass, nullptr, body._compound.get());
        body._body = std::make_unique<btRigidBody>(info);
        body._body->setUserPointer(&body._proxy);
    }
    body._body->setLinearVelocity(btVector3(0, 0, 0));
    body._body->setAngularVelocity(btVector3(0, 0, 0));
    body._body->clearForces();
    body._pendingForce = body._pendingTorque = body._pendingAcceleration = body._pendingAngularAcceleration =
        Vec3(0.0f);
    body._inWorld = true;
    body._depth = physics::ReadWorld(body.GetTransform()).depth;
    const auto at = std::upper_bound(_bodies.begin(), _bodies.end(), body._depth,
                                     [](int depth, const RigidBody* other) { return depth < other->_depth; });
    _bodies.insert(at, &body);
    _movingStale = true;

    // Colliders below that now belong to this body move over from their former owners.
    std::vector<Collider*> adopted;
    std::vector<const Transform*> pending{&body.GetTransform()};
    while (!pending.empty()) {
        const Transform* current = pending.back();
        pending.pop_back();
        for (const auto& component : current->Object().Components()) {
            auto* collider = dynamic_cast<Collider*>(component.get());
            if (collider != nullptr && collider->InWorld() && collider->_attachedBody != &body &&
                NearestBody(*collider, nullptr) == &body) {
                adopted.push_back(collider);
            }
        }
        for (const Transform* child : current->Children()) {
            pending.push_back(child);
        }
    }
    std::sort(adopted.begin(), adopted.end(),
              [](const Collider* a, const Collider* b) { return a->_id < b->_id; });
    for (Collider* collider : adopted) {
        if (collider->_attachedBody != nullptr) {
            Detach(*collider);
        } else {
            RemoveStatic(*collider);
        }
        collider->_attachedBody = &body;
        body._colliders.push_back(collider);
    }
    std::sort(body._colliders.begin(), body._colliders.end(),
              [](const Collider* a, const Collider* b) { return a->_id < b->_id; });
    Insert(body);
}

void PhysicsWorld::Leave(RigidBody& body) {
    if (!body._inWorld) {
        return;
    }
    Withdraw(body);
    body._inWorld = false;
    _bodies.erase(std::find(_bodies.begin(), _bodies.end(), &body));
    _movingStale = true;
    _placementsRead = NeverRead;
    std::vector<Collider*> colliders = std::move(body._colliders);
    body._colliders.clear();
    body._solid.clear();
    for (Collider* collider : colliders) {
        collider->_attachedBody = nullptr;
        if (RigidBody* other = NearestBody(*collider, &body)) {
            Attach(*collider, other);
        } else {
            AddStatic(*collider);
        }
    }
}

void PhysicsWorld::Changed(RigidBody& body) {
    body._pendingForce = body._pendingTorque = body._pendingAcceleration = body._pendingAngularAcceleration =
        Vec3(0.0f);
    Rebuild(body);
}

void PhysicsWorld::MotionSettingsChanged(RigidBody& body) {
    ApplyMotionSettings(body);
}

RigidBody* PhysicsWorld::NearestBody(const Collider& collider, const RigidBody* leaving) const {
    for (const Transform* current = &collider.GetTransform(); current != nullptr;
         current = current->Parent()) {
        for (const auto& component : current->Object().Components()) {
            auto* body = dynamic_cast<RigidBody*>(component.get());
            if (body != nullptr && body != leaving && body->_inWorld) {
                return body;
            }
        }
    }
    return nullptr;
}

void PhysicsWorld::Attach(Collider& collider, RigidBody* body) {
    Withdraw(*body);
    collider._attachedBody = body;
    body->_colliders.push_back(&collider);
    std::sort(body->_colliders.begin(), body->_colliders.end(),
              [](const Collider* a, const Collider* b) { return a->_id < b->_id; });
    Insert(*body);
}

void PhysicsWorld::Detach(Collider& collider) {
    RigidBody& body = *collider._attachedBody;
    Withdraw(body);
    if (InBullet(collider._standalone.get())) {
        _simulation->World().removeCollisionObject(collider._standalone.get());
    }
    body._colliders.erase(std::find(body._colliders.begin(), body._colliders.end(), &collider));
    collider._attachedBody = nullptr;
    Insert(body);
}

void PhysicsWorld::AddStatic(Collider& collider) {
    _statics.push_back(&collider);
    InsertStatic(collider);
}

void PhysicsWorld::RemoveStatic(Collider& collider) {
    _simulation->World().removeCollisionObject(collider._standalone.get());
    _statics.erase(std::find(_statics.begin(), _statics.end(), &collider));
}

void PhysicsWorld::InsertStatic(Collider& collider) {
    if (collider._standalone == nullptr) {
        collider._standalone = std::make_unique<btCollisionObject>();
    }
    collider.RefreshShape(collider.WorldScale());
    btCollisionObject& object = *collider._standalone;
    object.setCollisionShape(collider._shape.get());
    object.setWorldTransform(ToBullet(collider.WorldFrame()));
    object.setInterpolationWorldTransform(object.getWorldTransform());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (collider.IsTrigger()) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
    object.setCollisionFlags(flags);
    collider._proxy = {PhysicsProxy::Role::Static, false, collider.Object().Layer(), nullptr, &collider};
    object.setUserPointer(&collider._proxy);
    _simulation->World().addCollisionObject(&object, _simulation->GroupOf(collider._proxy.layer),
                                            _simulation->MaskOf(collider._proxy.layer));
    // Static objects rest: only moving partners make their pairs worth testing.
    object.forceActivationState(ISLAND_SLEEPING);
}

// ---- A body's Bullet objects ----

void PhysicsWorld::Withdraw(RigidBody& body) {
    if (!InBullet(body._body.get())) {
        return;
    }
    for (CharacterJoint* joint : _joints) {
        if (joint->OwnBody() == &body || joint->_connectedBody == &body) {
            ReleaseJoint(*joint);
        }
    }
    for (Collider* collider : body._colliders) {
        if (InBullet(collider->_standalone.get())) {
            _simulation->World().removeCollisionObject(collider->_standalone.get());
        }
    }
    _simulation->World().removeRigidBody(body._body.get());
}

void PhysicsWorld::Rebuild(RigidBody& body) {
    Withdraw(body);
    Insert(body);
}

void PhysicsWorld::Insert(RigidBody& body) {
    _movingStale = true;
    _placementsRead = NeverRead;
    btRigidBody& bullet = *body._body;
    const Pose objectPose = ObjectWorldPose(body.Object());
    const Pose toObject = objectPose.Inverse();
    body._solid.clear();
    for (Collider* collider : body._colliders) {
        collider->RefreshShape(collider->WorldScale());
        collider->_frameInBody = toObject * collider->WorldFrame();
        if (!collider->IsTrigger()) {
            body._solid.push_back(collider);
        }
    }
    if (body._solid.size() == 1) {
        // One collider: the body's frame is the collider's, so Bullet simulates the bare shape.
        body._offset = body._solid.front()->_frameInBody;
        bullet.setCollisionShape(body._solid.front()->_shape.get());
    } else {
        auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(body._solid.size()));
        for (const Collider* collider : body._solid) {
            compound->addChildShape(ToBullet(collider->_frameInBody), collider->_shape.get());
        }
        body._offset = Pose{};
        bullet.setCollisionShape(compound.get());
        body._compound = std::move(compound);
    }
    body._proxy = {PhysicsProxy::Role::Body, !body._isKinematic, body.Object().Layer(), &body,
                   body._solid.size() == 1 ? body._solid.front() : nullptr};
    MeasureShape(body);
    ApplyMotionSettings(body);
    const btTransform pose = ToBullet(objectPose * body._offset);
    bullet.setWorldTransform(pose);
    bullet.setInterpolationWorldTransform(pose);
    body._written = objectPose;
    _simulation->World().addRigidBody(&bullet, _simulation->GroupOf(body._proxy.layer),
                                      _simulation->MaskOf(body._proxy.layer));
    if (body._isKinematic) {
        bullet.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        bullet.forceActivationState(ACTIVE_TAG);
        bullet.setDeactivationTime(0.0f);
    }
    for (Collider* collider : body._colliders) {
        if (!collider->IsTrigger()) {
            continue;
        }
        if (collider->_standalone == nullptr) {
            collider->_standalone = std::make_unique<btCollisionObject>();
        }
        btCollisionObject& object = *collider->_standalone;
        object.setCollisionShape(collider->_shape.get());
        object.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                                 btCollisionObject::CF_NO_CONTACT_RESPONSE);
        collider->_proxy = {PhysicsProxy::Role::Trigger, !body._isKinematic, collider->Object().Layer(),
                            &body, collider};
        object.setUserPointer(&collider->_proxy);
        object.setWorldTransform(ToBullet(objectPose * collider->_frameInBody));
        _simulation->World().addCollisionObject(&object, _simulation->GroupOf(collider->_proxy.layer),
                                                _simulation->MaskOf(collider->_proxy.layer));
        object.forceActivationState(DISABLE_DEACTIVATION);
    }
    UpdateJointsOf(body);
}

void PhysicsWorld::Resize(RigidBody& body) {
    const Pose objectPose = ObjectWorldPose(body.Object());
    const Pose toObject = objectPose.Inverse();
    for (Collider* collider : body._colliders) {
        collider->_frameInBody = toObject * collider->WorldFrame();
    }
    if (body._solid.size() == 1) {
        body._offset = body._solid.front()->_frameInBody;
    } else {
        for (std::size_t i = 0; i < body._solid.size(); ++i) {
            body._compound->updateChildTransform(static_cast<int>(i), ToBullet(body._solid[i]->_frameInBody),
                                                 false);
        }
        body._compound->recalculateLocalAabb();
    }
    ApplyMotionSettings(body);
    MeasureShape(body);
    body._body->setWorldTransform(ToBullet(objectPose * body._offset));
    if (!body._isKinematic) {
        body._body->setInterpolationWorldTransform(body._body->getWorldTransform());
    }
    body._written = objectPose;
    body.Wake();
    PlaceTriggers(body);
}

void PhysicsWorld::MeasureShape(RigidBody& body) {
    body._plainShape =
        std::all_of(body._colliders.begin(), body._colliders.end(), [&body](const Collider* collider) {
            return &collider->Object() == &body.Object() && !collider->IsTrigger();
        });
    body._smallestHalfSize = std::numeric_limits<float>::infinity();
    for (const Collider* collider : body._colliders) {
        body._smallestHalfSize =
            std::min(body._smallestHalfSize, SimulationWorld::SmallestHalfSize(*collider->_shape));
    }
    if (body._colliders.empty()) {
        body._smallestHalfSize = 0.0f;
    }
}

void PhysicsWorld::ApplyMotionSettings(RigidBody& body) {
    btRigidBody& bullet = *body._body;
    if (body._isKinematic) {
        bullet.setCollisionFlags(bullet.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        bullet.setMassProps(0.0f, btVector3(0, 0, 0));
    } else {
        bullet.setCollisionFlags(bullet.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        const float mass = std::max(body._mass, 1e-6f);
        btVector3 inertia(ShapelessInertia * mass, ShapelessInertia * mass, ShapelessInertia * mass);
        if (!body._solid.empty()) {
            bullet.getCollisionShape()->calculateLocalInertia(mass, inertia);
        } else if (!body._colliders.empty()) {
            body._colliders.front()->_shape->calculateLocalInertia(mass, inertia);
        }
        bullet.setMassProps(mass, inertia);
    }
    bullet.updateInertiaTensor();
    // Bullet damps by (1 - d)^dt per step: d = 1 - e^(-rate) gives the decay e^(-rate · t).
    bullet.setDamping(1.0f - std::exp(-std::max(body._drag, 0.0f)),
                      1.0f - std::exp(-std::max(body._angularDrag, 0.0f)));
    if (!body._isKinematic && body._useGravity) {
        bullet.setFlags(bullet.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        bullet.setGravity(ToBullet(_settings.gravity));
    } else {
        bullet.setFlags(bullet.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        bullet.setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::PlaceTriggers(RigidBody& body) {
    if (body._solid.size() == body._colliders.size()) {
        return;
    }
    const Pose objectPose = body.BodyPose() * body._offset.Inverse();
    for (Collider* collider : body._colliders) {
        if (collider->IsTrigger()) {
            collider->_standalone->setWorldTransform(ToBullet(objectPose * collider->_frameInBody));
        }
    }
}

// ---- Joints ----

void PhysicsWorld::Join(CharacterJoint& joint) {
    if (joint._joined) {
        return;
    }
    joint._joined = true;
    if (!joint._restKnown) {
        const Pose jointInWorld = ObjectWorldPose(joint.Object()) * joint.FrameInObject();
        joint._restInConnected =
            joint._connectedBody != nullptr
                ? ObjectWorldPose(joint._connectedBody->Object()).Inverse() * jointInWorld
                : jointInWorld;
        joint._restKnown = true;
    }
    if (joint.OwnBody() == nullptr) {
        _engine.GetLog().Error("the character joint on '" + joint.Object().Path() +
                               "' holds nothing: its object has no rigid body");
    }
    _joints.push_back(&joint);
    UpdateJoint(joint);
}

void PhysicsWorld::Leave(CharacterJoint& joint) {
    if (!joint._joined) {
        return;
    }
    ReleaseJoint(joint);
    joint._joined = false;
    _joints.erase(std::find(_joints.begin(), _joints.end(), &joint));
}

void PhysicsWorld::UpdateJoint(CharacterJoint& joint) {
    RigidBody* own = joint.OwnBody();
    RigidBody* connected = joint._connectedBody;
    const bool bodiesReady = own != nullptr && InBullet(own->_body.get()) &&
                             (connected == nullptr || InBullet(connected->_body.get()));
    const bool moves =
        own != nullptr && (!own->_isKinematic || (connected != nullptr && !connected->_isKinematic));
    if (!joint._joined || !bodiesReady || !moves || connected == own) {
        ReleaseJoint(joint);
        return;
    }
    if (joint._holding) {
        return;
    }
    const Pose connectedFrame =
        connected != nullptr ? connected->_offset.Inverse() * joint._restInConnected : joint._restInConnected;
    const Pose ownFrame = own->_offset.Inverse() * joint.FrameInObject();
    // The joint frame's x is the twist axis, z the swing axis. Bullet's 6-DoF joint reads the turn
    // through the connected frame seen from the own one, Euler z-y-x: its x angle is the own object's
    // twist negated; the swing limits are symmetric.
    if (connected == nullptr && joint._worldAnchor == nullptr) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, nullptr);
        joint._worldAnchor = std::make_unique<btRigidBody>(info);
    }
    btRigidBody& partner = connected != nullptr ? *connected->_body : *joint._worldAnchor;
    if (joint._constraint == nullptr) {
        joint._constraint = std::make_unique<btGeneric6DofSpring2Constraint>(
            partner, *own->_body, ToBullet(connectedFrame), ToBullet(ownFrame), RO_ZYX);
    } else {
        joint._constraint->setFrames(ToBullet(connectedFrame), ToBullet(ownFrame));
    }
    // The anchors stay together; each angle keeps to its own range.
    joint._constraint->setLinearLowerLimit(btVector3(0, 0, 0));
    joint._constraint->setLinearUpperLimit(btVector3(0, 0, 0));
    const float swing1 = glm::radians(std::abs(joint._swing1Limit));
    const float swing2 = glm::radians(std::abs(joint._swing2Limit));
    joint._constraint->setAngularLowerLimit(
        btVector3(-glm::radians(joint._highTwistLimit), -swing2, -swing1));
    joint._constraint->setAngularUpperLimit(btVector3(-glm::radians(joint._lowTwistLimit), swing2, swing1));
    _simulation->World().addConstraint(joint._constraint.get(), true);
    joint._holding = true;
    _holdingJoints.push_back(&joint);
}

void PhysicsWorld::ReleaseJoint(CharacterJoint& joint) {
    if (joint._holding) {
        _simulation->World().removeConstraint(joint._constraint.get());
        joint._holding = false;
        _holdingJoints.erase(std::find(_holdingJoints.begin(), _holdingJoints.end(), &joint));
    }
}

void PhysicsWorld::UpdateJointsOf(const RigidBody& body) {
    for (CharacterJoint* joint : _joints) {
        if (joint->OwnBody() == &body || joint->_connectedBody == &body) {
            UpdateJoint(*joint);
        }
    }
}

void PhysicsWorld::ProjectJoints() {
    for (CharacterJoint* joint : _holdingJoints) {
        if (!joint->_enableProjection) {
            continue;
        }
        RigidBody* own = SimulationWorld::ProxyOf(joint->_constraint->getRigidBodyB()).body;
        if (own->_isKinematic) {
            continue;
        }
        const btTransform& partner = joint->_constraint->getRigidBodyA().getWorldTransform();
        btTransform ownPose = own->_body->getWorldTransform();
        const btVector3 gap = partner * joint->_constraint->getFrameOffsetA().getOrigin() -
                              ownPose * joint->_constraint->getFrameOffsetB().getOrigin();
        if (gap.length() > joint->_projectionDistance) {
            ownPose.setOrigin(ownPose.getOrigin() + gap);
            own->_body->setWorldTransform(ownPose);
            own->_body->setInterpolationWorldTransform(ownPose);
        }
    }
}

// ---- Scenes ----

void PhysicsWorld::SceneBuilt(Scene&) {
    RebuildSimulation();
}

void PhysicsWorld::RebuildSimulation() {
    for (RigidBody* body : _bodies) {
        Withdraw(*body);
    }
    for (Collider* collider : _statics) {
        _simulation->World().removeCollisionObject(collider->_standalone.get());
    }
    _simulation = std::make_unique<SimulationWorld>(_settings);
    _contacts->Reset();
    for (Collider* collider : _statics) {
        InsertStatic(*collider);
    }
    for (RigidBody* body : _bodies) {
        Insert(*body);
    }
}

// ---- The step ----

void PhysicsWorld::OnPhysicsStep(float fixedDeltaTime) {
    PrepareBodies(fixedDeltaTime);
    _simulation->World().getSolverInfo().m_numIterations = SolverIterations(fixedDeltaTime);
    _simulation->Step(fixedDeltaTime, _continuous);
    ProjectJoints();
    WritePoses();
    const std::vector<physics::ContactEvent>& events = _contacts->Update(*_simulation, fixedDeltaTime);
    for (const physics::ContactEvent& event : events) {
        Deliver(event, true);
        Deliver(event, false);
    }
}

void PhysicsWorld::SortByDepth() {
    bool sorted = true;
    for (std::size_t i = 1; i < _bodies.size() && sorted; ++i) {
        sorted = _bodies[i - 1]->_depth <= _bodies[i]->_depth;
    }
    if (sorted) {
        return;
    }
    _movingStale = true;
    // Insertion sort: stable, in place, and near-sorted lists cost almost nothing.
    for (std::size_t i = 1; i < _bodies.size(); ++i) {
        RigidBody* body = _bodies[i];
        std::size_t j = i;
        while (j > 0 && _bodies[j - 1]->_depth > body->_depth) {
            _bodies[j] = _bodies[j - 1];
            --j;
        }
        _bodies[j] = body;
    }
}

const physics::WorldReading& PhysicsWorld::Read(RigidBody& body) {
    const Transform& transform = body.GetTransform();
    const bool reparented = transform.Parent() != body._parentTransform;
    if (reparented) {
        body._parentTransform = transform.Parent();
        body._parentBody = nullptr;
        if (transform.Parent() != nullptr) {
            for (const auto& component : transform.Parent()->Object().Components()) {
                if (auto* parentBody = dynamic_cast<RigidBody*>(component.get())) {
                    body._parentBody = parentBody;
                    break;
                }
            }
        }
    }
    const RigidBody* parent = body._parentBody;
    // Each body is read the same way from step to step, so that comparing readings finds real moves.
    const bool parentRead =
        parent != nullptr && parent->_inWorld && parent->_readInStep == _step && parent->_reading.uniform;
    const bool localsKept = transform.LocalPosition() == body._readLocalPosition &&
                            transform.LocalRotation() == body._readLocalRotation &&
                            transform.LocalScale() == body._readLocalScale;
    // A body whose own values are as they were, under a parent body that has not moved since this
    // one was composed from it, reads as it did.
    if (!reparented && parentRead && parent->_readingVersion == body._parentVersionRead && localsKept) {
        body._readingChanged = false;
    } else {
        const physics::WorldReading reading =
            parentRead ? physics::ReadWorld(transform, parent->_reading) : physics::ReadWorld(transform);
        body._readingChanged = !(reading.pose == body._reading.pose) || reading.scale != body._reading.scale;
        body._readingVersion += body._readingChanged ? 1 : 0;
        body._parentVersionRead = parentRead ? parent->_readingVersion : RigidBody::NotComposed;
        body._reading = reading;
        body._readLocalPosition = transform.LocalPosition();
        body._readLocalRotation = transform.LocalRotation();
        body._readLocalScale = transform.LocalScale();
    }
    body._readInStep = _step;
    return body._reading;
}

void PhysicsWorld::PrepareBodies(float step) {
    _continuous.clear();
    if (_engine.Placements().Changes() == _placementsRead) {
        // Nothing has moved, changed parent or changed layer since the last step wrote its poses:
        // every reading holds, and only the dynamic bodies have forces to take.
        for (RigidBody* body : MovingBodies()) {
            PrepareMoving(*body, step);
        }
        return;
    }
    ++_step;
    // Layers are read at each step: a collider whose object changed layer is filed anew.
    for (Collider* collider : _statics) {
        if (collider->Object().Layer() != collider->_proxy.layer) {
            _simulation->World().removeCollisionObject(collider->_standalone.get());
            InsertStatic(*collider);
        }
    }
    for (std::size_t i = 0; i < _bodies.size(); ++i) {
        RigidBody& body = *_bodies[i];
        const physics::WorldReading& world = Read(body);
        if (body._isKinematic && !body._readingChanged && body._plainShape &&
            body.Object().Layer() == body._proxy.layer) {
            continue;  // a still kinematic body: Bullet holds it where it was
        }
        body._depth = world.depth;
        bool resized = false;
        bool relayered = body.Object().Layer() != body._proxy.layer;
        for (Collider* collider : body._colliders) {
            // A collider on the body's own object keeps its size while the object's reading holds.
            if (&collider->Object() != &body.Object()) {
                resized = collider->RefreshShape(collider->WorldScale()) || resized;
            } else if (body._readingChanged) {
                resized = collider->RefreshShape(glm::abs(world.scale)) || resized;
            }
            relayered =
                relayered || (collider->IsTrigger() && collider->Object().Layer() != collider->_proxy.layer);
        }
        if (relayered) {
            Rebuild(body);
        } else if (resized) {
            Resize(body);
        }
        btRigidBody& bullet = *body._body;
        const Pose& objectPose = world.pose;
        if (body._isKinematic) {
            if (body._readingChanged && !(objectPose == body._written)) {
                bullet.setWorldTransform(ToBullet(objectPose * body._offset));
                body._written = objectPose;
                PlaceTriggers(body);
            }
            continue;
        }
        if (!(objectPose == body._written)) {
            const btTransform pose = ToBullet(objectPose * body._offset);
            bullet.setWorldTransform(pose);
            bullet.setInterpolationWorldTransform(pose);
            body._written = objectPose;
            body.Wake();
            PlaceTriggers(body);
        }
        PrepareMoving(body, step);
    }
    // A body moved under another parent writes its pose after its new parents from this step on.
    SortByDepth();
}

void PhysicsWorld::PrepareMoving(RigidBody& body, float step) {
    const btRigidBody& bullet = *body._body;
    body.ApplyPendingForces(step);
    if (body._collisionDetection == CollisionDetectionMode::ContinuousDynamic) {
        _continuous.push_back(body._body.get());
    }
    body._velocityAtStepStart = FromBullet(bullet.getLinearVelocity());
    body._angularVelocityAtStepStart = FromBullet(bullet.getAngularVelocity());
    body._awakeAtStepStart = bullet.isActive();
}

const std::vector<RigidBody*>& PhysicsWorld::MovingBodies() {
    if (_movingStale) {
        _moving.clear();
        std::copy_if(_bodies.begin(), _bodies.end(), std::back_inserter(_moving),
                     [](const RigidBody* body) { return !body->_isKinematic; });
        _movingStale = false;
    }
    return _moving;
}

void PhysicsWorld::WritePoses() {
    bool carried = false;  // whether a written object has children, whose world poses it moved
    for (RigidBody* body : MovingBodies()) {
        if (!(body->_awakeAtStepStart || body->_body->isActive())) {
            continue;
        }
        const Pose objectPose = body->BodyPose() * body->_offset.Inverse();
        Transform& transform = body->GetTransform();
        transform.SetPositionAndRotation(objectPose.position, objectPose.rotation);
        // Read back as the next step will read it, so that only a move by code counts as a teleport.
        body->_written = Read(*body).pose;
        PlaceTriggers(*body);
        carried = carried || !transform.Children().empty();
    }
    // Every written body was read back: unless one carries others, the readings hold as they are.
    _placementsRead = carried ? NeverRead : _engine.Placements().Changes();
}

void PhysicsWorld::Deliver(const physics::ContactEvent& event, bool firstSide) {
    if (event.first->_id != event.firstId || event.second->_id != event.secondId) {
        return;
    }
    Collider& self = firstSide ? *event.first : *event.second;
    Collider& other = firstSide ? *event.second : *event.first;
    Collision collision;
    if (!event.trigger) {
        collision.collider = &other;
        collision.rigidBody = other.AttachedRigidBody();
        collision.relativeVelocity = firstSide ? event.secondVelocity - event.firstVelocity
                                               : event.firstVelocity - event.secondVelocity;
        collision.contactCount = event.pointCount;
        for (std::size_t k = 0; k < event.pointCount; ++k) {
            ContactPoint point = event.points[k];
            if (!firstSide) {
                point.normal = -point.normal;
                std::swap(point.thisCollider, point.otherCollider);
            }
            collision.contacts[k] = point;
        }
    }
    SceneObject* receivers[2] = {&self.Object(), nullptr};
    if (const RigidBody* body = self.AttachedRigidBody();
        body != nullptr && &body->Object() != &self.Object()) {
        receivers[1] = &body->Object();
    }
    for (SceneObject* receiver : receivers) {
        if (receiver == nullptr) {
            continue;
        }
        const auto& components = receiver->Components();
        for (std::size_t i = 0; i < components.size(); ++i) {
            auto* behaviour = dynamic_cast<Behaviour*>(components[i].get());
            if (behaviour == nullptr || !behaviour->IsLive()) {
                continue;
            }
            if (event.trigger) {
                behaviour->OnTriggerEnter(other);
            } else {
                behaviour->OnContactBegin(collision);
            }
        }
    }
}

// ---- Queries ----

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, RaycastHit& hit,
                           TriggerQuery triggers) {
    const Vec3 unit = math::SafeNormalize(direction);
    if (unit == Vec3(0.0f) || !(maxDistance > 0.0f)) {
        return false;
    }
    const bool hitTriggers = triggers == TriggerQuery::UseSettings ? _settings.queriesHitTriggers
                                                                   : triggers == TriggerQuery::Collide;
    struct Found {
        bool hit = false;
        float distance = 0.0f;
        Collider* collider = nullptr;
        Vec3 normal{0.0f};
    };
    auto cast = [&](float length) {
        RayCallback callback(mask, hitTriggers);
        _simulation->World().rayTest(ToBullet(origin), ToBullet(origin + unit * length), callback);
        return Found{callback.hasHit(), callback.m_closestHitFraction * length, callback.collider,
                     FromBullet(callback.normal)};
    };
    const float length = std::min(maxDistance, LongestRay);
    Found found = cast(length);
    if (found.hit && length > PreciseRayLength) {
        const Found precise = cast(std::min(length, found.distance + 1.0f));
        if (precise.hit) {
            found = precise;
        }
    }
    if (!found.hit) {
        return false;
    }
    hit.distance = found.distance;
    hit.point = origin + unit * found.distance;
    hit.normal = math::SafeNormalize(found.normal);
    hit.collider = found.collider;
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 centre, float radius, LayerMask mask,
                                                   TriggerQuery triggers) {
    std::vector<Collider*> found;
    OverlapSphere(centre, radius, mask, found, triggers);
    return found;
}

void PhysicsWorld::OverlapSphere(Vec3 centre, float radius, LayerMask mask, std::vector<Collider*>& found,
                                 TriggerQuery triggers) {
    found.clear();
    if (!(radius >= 0.0f)) {
        return;
    }
    const bool hitTriggers = triggers == TriggerQuery::UseSettings ? _settings.queriesHitTriggers
                                                                   : triggers == TriggerQuery::Collide;
    btSphereShape ball(std::max(radius, 1e-6f));
    btCollisionObject query;
    query.setCollisionShape(&ball);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(centre)));
    OverlapCallback callback(query, mask, hitTriggers, found);
    _simulation->World().contactTest(&query, callback);
    std::sort(found.begin(), found.end(),
              [](const Collider* a, const Collider* b) { return a->_id < b->_id; });
}

PhysicsWorld& Physics(Engine& engine) {
    return *engine.Service<PhysicsWorld>();
}

}  // namespace platform
