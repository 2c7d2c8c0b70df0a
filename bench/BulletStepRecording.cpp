#include "BulletStepRecording.h"

#include <chrono>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "BulletCopies.h"
#include "platform/physics/BodyState.h"
#include "platform/physics/CollisionConfiguration.h"
#include "platform/physics/PhysicsProxy.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SimulationWorld.h"

namespace bench {

namespace {

void Combine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

void Combine(std::size_t& seed, const btVector3& value) {
    for (int axis = 0; axis < 3; ++axis) {
        Combine(seed, std::hash<float>{}(value[axis]));
    }
}

// Radians per second: the cap the game's rigid body keeps its spin under; none for a copy of a body
// the layer does not own.
float SpinCap(const btCollisionObject& object) {
    const auto* proxy = static_cast<const platform::physics::PhysicsProxy*>(object.getUserPointer());
    return proxy != nullptr && proxy->body != nullptr ? proxy->body->owner.MaxAngularVelocity()
                                                      : std::numeric_limits<float>::max();
}

// Tells one shape from another and from itself resized in place (the layer rescales its colliders'
// shapes when their objects' scales change): the kind, the scaled sizes and, for a compound, each
// child's signature and place.
std::size_t Signature(const btCollisionShape& shape) {
    std::size_t seed = std::hash<const void*>{}(&shape);
    Combine(seed, static_cast<std::size_t>(shape.getShapeType()));
    Combine(seed, shape.getLocalScaling());
    if (shape.isCompound()) {
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        for (int i = 0; i < compound.getNumChildShapes(); ++i) {
            Combine(seed, Signature(*compound.getChildShape(i)));
            Combine(seed, compound.getChildTransform(i).getOrigin());
        }
    } else if (shape.getShapeType() == BOX_SHAPE_PROXYTYPE) {
        Combine(seed, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin());
    }
    return seed;
}

bool IsDynamicBody(const btCollisionObject& object) {
    return btRigidBody::upcast(&object) != nullptr && !object.isStaticOrKinematicObject();
}

// A copy carries the game's pair rules in its user indices: whether it moves under the solver (a
// dynamic body or one of its triggers), and which body it belongs to (0: none).
constexpr int MovesTag = 1;

// The pair rules of the game's world as a Bullet user writes them: the layers' groups and masks,
// at least one side moving under the solver, and never two parts of one body.
class PairFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        const auto& first = *static_cast<const btCollisionObject*>(a->m_clientObject);
        const auto& second = *static_cast<const btCollisionObject*>(b->m_clientObject);
        const bool layers = (a->m_collisionFilterGroup & b->m_collisionFilterMask) != 0 &&
                            (b->m_collisionFilterGroup & a->m_collisionFilterMask) != 0;
        const bool moving = first.getUserIndex() == MovesTag || second.getUserIndex() == MovesTag;
        const bool sameBody = first.getUserIndex2() != 0 && first.getUserIndex2() == second.getUserIndex2();
        return layers && moving && !sameBody;
    }
};

// Bullet's world as the game's world files its objects' bounds: a resting kinematic body's unchanged
// bounds are filed again at each step, so that the broadphase keeps it among its moving objects
// rather than moving it to its still ones and back every frame, through the game's own
// `SimulationWorld::UpdateBounds`.
class GameFilingWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Each copy's cap on spin, radians per second, by its third user index.
    void SetSpinCaps(const std::vector<float>& caps) { _spinCaps = &caps; }

    // The step Bullet is asked for: resting bodies count its sleep clock toward their deactivation
    // at each step, and need the rest its time scale asks for, as in the game's world.
    void SetStep(const platform::BulletStep& step) { _step = step; }

protected:
    void updateActivationState(btScalar) override {
        platform::physics::SimulationWorld::UpdateActivation(*this, _step, _islands);
    }

    void updateAabbs() override { platform::physics::SimulationWorld::UpdateBounds(*this); }

    // The game's rigid bodies keep their spin under a cap of their own, held just before they move;
    // a Bullet user holds it the same way.
    void integrateTransforms(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody& body = *m_nonStaticRigidBodies[i];
            if (!body.isActive() || body.isStaticOrKinematicObject()) {
                continue;
            }
            platform::physics::SimulationWorld::HoldSpin(
                body, (*_spinCaps)[static_cast<std::size_t>(body.getUserIndex3())]);
        }
        btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    }

private:
    platform::BulletStep _step;
    std::vector<platform::physics::SimulationWorld::IslandRest> _islands;
    const std::vector<float>* _spinCaps = nullptr;
};

// A btDiscreteDynamicsWorld of the game's parts: the game's collision configuration (Bullet's
// default, with its test of convex pairs skipped where their bounding spheres are provably apart) and
// the default dispatcher, a dynamic AABB tree broadphase, the sequential impulse solver.
class BareWorld {
public:
    BareWorld(const btVector3& gravity, const std::vector<float>& spinCaps)
        : _configuration(btDefaultCollisionConstructionInfo()),
          _dispatcher(&_configuration),
          _world(&_dispatcher, &_broadphase, &_solver, &_configuration) {
        _world.setGravity(gravity);
        _world.SetSpinCaps(spinCaps);
        _world.getPairCache()->setOverlapFilterCallback(&_filter);
        _world.setForceUpdateAllAabbs(false);
    }

    btDiscreteDynamicsWorld& World() { return _world; }
    void SetStep(const platform::BulletStep& step) { _world.SetStep(step); }

private:
    platform::physics::CollisionConfiguration _configuration;
    btCollisionDispatcher _dispatcher;
    btDbvtBroadphase _broadphase;
    btSequentialImpulseConstraintSolver _solver;
    PairFilter _filter;
    GameFilingWorld _world;
};

void SetMotion(btCollisionObject& object, const btTransform& pose, const btVector3& linear,
               const btVector3& angular, int activation, float deactivationTime) {
    object.setWorldTransform(pose);
    object.setInterpolationWorldTransform(pose);
    if (btRigidBody* body = btRigidBody::upcast(&object)) {
        body->setLinearVelocity(linear);
        body->setAngularVelocity(angular);
    }
    object.forceActivationState(activation);
    object.setDeactivationTime(deactivationTime);
}

// A kinematic or static object placed as the game places it: its pose (Bullet takes an active
// kinematic body's velocity from the move), velocity and activation.
void Place(btCollisionObject& object, const btTransform& pose, const btVector3& linear,
           const btVector3& angular, int activation) {
    object.setWorldTransform(pose);
    if (btRigidBody* body = btRigidBody::upcast(&object)) {
        body->setLinearVelocity(linear);
        body->setAngularVelocity(angular);
    }
    object.forceActivationState(activation);
}

}  // namespace

BulletStepRecording::BulletStepRecording() = default;

BulletStepRecording::~BulletStepRecording() = default;

void BulletStepRecording::BeforeBulletStep(btDiscreteDynamicsWorld& world, const platform::BulletStep& step) {
    _gravity = world.getGravity();
    _steps.push_back({step, world.getSolverInfo().m_numIterations, _changes.size()});
    // Joints come apart before the bodies they held leave, so that no step of Bullet alone sees a joint
    // on a body that is gone.
    NoteObjects(world);
    NoteJoints(world);
    ForgetLeftObjects();
}

void BulletStepRecording::AfterBulletStep(btDiscreteDynamicsWorld& world, const platform::BulletStep&) {
    _gameManifolds += static_cast<std::size_t>(world.getDispatcher()->getNumManifolds());
    const std::uint64_t step = _steps.size();
    btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject& object = *objects[i];
        const auto seen = _seen.find(&object);
        if (seen != _seen.end() && IsDynamicBody(object)) {
            seen->second = Look(object, seen->second.id, step);
        }
    }
}

BulletStepRecording::Seen BulletStepRecording::Look(const btCollisionObject& object, int id,
                                                    std::uint64_t step) {
    const btRigidBody* body = btRigidBody::upcast(&object);
    return {id,
            Signature(*object.getCollisionShape()),
            object.getCollisionFlags(),
            body != nullptr ? body->getInvMass() : 0.0f,
            object.getWorldTransform(),
            body != nullptr ? body->getLinearVelocity() : btVector3(0, 0, 0),
            body != nullptr ? body->getAngularVelocity() : btVector3(0, 0, 0),
            object.getActivationState(),
            object.getDeactivationTime(),
            step};
}

void BulletStepRecording::NoteObjects(btDiscreteDynamicsWorld& world) {
    btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        NoteObject(*objects[i]);
    }
}

void BulletStepRecording::ForgetLeftObjects() {
    const std::uint64_t step = _steps.size();
    for (auto seen = _seen.begin(); seen != _seen.end();) {
        if (seen->second.step == step) {
            ++seen;
            continue;
        }
        Record(ChangeKind::Remove, seen->second.id, nullptr);
        seen = _seen.erase(seen);
    }
}

void BulletStepRecording::NoteObject(const btCollisionObject& object) {
    const std::uint64_t step = _steps.size();
    const Seen now = Look(object, 0, step);
    auto found = _seen.find(&object);
    // The layer rebuilds a body whose kind or shape changes; a new object may also take the address
    // of one that left: either is a different object for Bullet.
    if (found != _seen.end() && (found->second.shape != now.shape || found->second.flags != now.flags ||
                                 found->second.inverseMass != now.inverseMass)) {
        Record(ChangeKind::Remove, found->second.id, nullptr);
        _seen.erase(found);
        found = _seen.end();
    }
    if (found == _seen.end()) {
        const int id = CopyObject(object, true);
        _seen.emplace(&object, Look(object, id, step));
        Record(ChangeKind::Add, id, &object);
        return;
    }
    Seen& seen = found->second;
    const bool moved = !(now.pose == seen.pose);
    const bool changedMotion = moved || !(now.linear == seen.linear) || !(now.angular == seen.angular) ||
                               now.activation != seen.activation ||
                               now.deactivationTime != seen.deactivationTime;
    // A kinematic body's activation and velocity are the game's too: it rests a still one (asleep,
    // not re-bounded, zero velocity) and wakes it in the step it moves.
    const bool changedPlace = moved || now.activation != seen.activation || !(now.linear == seen.linear) ||
                              !(now.angular == seen.angular);
    if (IsDynamicBody(object) ? changedMotion : changedPlace) {
        Record(IsDynamicBody(object) ? ChangeKind::Move : ChangeKind::Place, seen.id, &object);
    }
    seen = Look(object, seen.id, step);
}

void BulletStepRecording::NoteJoints(btDiscreteDynamicsWorld& world) {
    const std::uint64_t step = _steps.size();
    for (int i = 0; i < world.getNumConstraints(); ++i) {
        const btTypedConstraint& joint = *world.getConstraint(i);
        auto found = _seenJoints.find(&joint);
        if (found != _seenJoints.end()) {
            found->second.step = step;
            continue;
        }
        btRigidBody& a = static_cast<btRigidBody&>(*_objects[CopyOfBody(joint.getRigidBodyA())].object);
        btRigidBody& b = static_cast<btRigidBody&>(*_objects[CopyOfBody(joint.getRigidBodyB())].object);
        const int id = static_cast<int>(_joints.size());
        _joints.push_back(CopyJoint(joint, a, b));
        _seenJoints.emplace(&joint, SeenJoint{id, step});
        Record(ChangeKind::Join, id, nullptr);
    }
    for (auto seen = _seenJoints.begin(); seen != _seenJoints.end();) {
        if (seen->second.step == step) {
            ++seen;
            continue;
        }
        Record(ChangeKind::Unjoin, seen->second.id, nullptr);
        seen = _seenJoints.erase(seen);
    }
}

int BulletStepRecording::CopyOfBody(const btRigidBody& body) {
    const auto seen = _seen.find(&body);
    if (seen != _seen.end()) {
        return seen->second.id;
    }
    const auto outside = _outside.find(&body);
    if (outside != _outside.end()) {
        return outside->second;
    }
    const int id = CopyObject(body, false);
    _outside.emplace(&body, id);
    return id;
}

int BulletStepRecording::CopyObject(const btCollisionObject& object, bool inWorld) {
    Copy copy;
    btCollisionShape* shape = CopyShape(*object.getCollisionShape());
    if (const btRigidBody* body = btRigidBody::upcast(&object)) {
        std::unique_ptr<btRigidBody> rigid = CopyBody(*body);
        rigid->setLinearFactor(body->getLinearFactor());
        rigid->setAngularFactor(body->getAngularFactor());
        rigid->setSleepingThresholds(body->getLinearSleepingThreshold(), body->getAngularSleepingThreshold());
        rigid->setUserIndex3(static_cast<int>(_spinCaps.size()));
        _spinCaps.push_back(SpinCap(object));
        copy.gravity = body->getGravity();
        copy.rigid = true;
        copy.object = std::move(rigid);
    } else {
        copy.object = std::make_unique<btCollisionObject>();
        copy.object->setCollisionFlags(object.getCollisionFlags());
    }
    btCollisionObject& made = *copy.object;
    made.setCollisionShape(shape);
    made.setFriction(object.getFriction());
    made.setRollingFriction(object.getRollingFriction());
    made.setSpinningFriction(object.getSpinningFriction());
    made.setRestitution(object.getRestitution());
    made.setCcdMotionThreshold(object.getCcdMotionThreshold());
    made.setCcdSweptSphereRadius(object.getCcdSweptSphereRadius());
    made.setWorldTransform(object.getWorldTransform());
    if (const auto* proxy = static_cast<const platform::physics::PhysicsProxy*>(object.getUserPointer())) {
        made.setUserIndex(proxy->dynamic ? MovesTag : 0);
        if (proxy->body != nullptr) {
            made.setUserIndex2(
                _owners.emplace(proxy->body, static_cast<int>(_owners.size()) + 1).first->second);
        }
    }
    if (inWorld && object.getBroadphaseHandle() != nullptr) {
        copy.group = object.getBroadphaseHandle()->m_collisionFilterGroup;
        copy.mask = object.getBroadphaseHandle()->m_collisionFilterMask;
    }
    _objects.push_back(std::move(copy));
    return static_cast<int>(_objects.size() - 1);
}

btCollisionShape* BulletStepRecording::CopyShape(const btCollisionShape& shape) {
    std::unique_ptr<btCollisionShape> copy;
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            auto box = std::make_unique<btBoxShape>(
                static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin());
            box->setMargin(shape.getMargin());
            copy = std::move(box);
            break;
        }
        case SPHERE_SHAPE_PROXYTYPE:
            copy = std::make_unique<btSphereShape>(static_cast<const btSphereShape&>(shape).getRadius());
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            const float radius = capsule.getRadius();
            const float height = 2.0f * capsule.getHalfHeight();
            if (capsule.getUpAxis() == 0) {
                copy = std::make_unique<btCapsuleShapeX>(radius, height);
            } else if (capsule.getUpAxis() == 2) {
                copy = std::make_unique<btCapsuleShapeZ>(radius, height);
            } else {
                copy = std::make_unique<btCapsuleShape>(radius, height);
            }
            break;
        }
        case COMPOUND_SHAPE_PROXYTYPE: {
            const auto& compound = static_cast<const btCompoundShape&>(shape);
            auto children = std::make_unique<btCompoundShape>(false, compound.getNumChildShapes());
            for (int i = 0; i < compound.getNumChildShapes(); ++i) {
                children->addChildShape(compound.getChildTransform(i), CopyShape(*compound.getChildShape(i)));
            }
            copy = std::move(children);
            break;
        }
        default:
            throw std::runtime_error("the recording copies no Bullet shape of type " +
                                     std::to_string(shape.getShapeType()));
    }
    _shapes.push_back(std::move(copy));
    return _shapes.back().get();
}

void BulletStepRecording::Record(ChangeKind kind, int id, const btCollisionObject* object) {
    Change change{kind,       id,  btTransform::getIdentity(), btVector3(0, 0, 0), btVector3(0, 0, 0),
                  ACTIVE_TAG, 0.0f};
    if (object != nullptr) {
        const Seen now = Look(*object, id, 0);
        change.pose = now.pose;
        change.linear = now.linear;
        change.angular = now.angular;
        change.activation = now.activation;
        change.deactivationTime = now.deactivationTime;
    }
    _changes.push_back(change);
}

void BulletStepRecording::Apply(btDiscreteDynamicsWorld& world, const Change& change,
                                std::vector<bool>& objectsIn, std::vector<bool>& jointsIn) {
    const auto index = static_cast<std::size_t>(change.id);
    switch (change.kind) {
        case ChangeKind::Add: {
            Copy& copy = _objects[index];
            SetMotion(*copy.object, change.pose, change.linear, change.angular, change.activation,
                      change.deactivationTime);
            if (copy.rigid) {
                auto& body = static_cast<btRigidBody&>(*copy.object);
                body.clearForces();
                world.addRigidBody(&body, copy.group, copy.mask);
                body.setGravity(copy.gravity);
            } else {
                world.addCollisionObject(copy.object.get(), copy.group, copy.mask);
            }
            copy.object->forceActivationState(change.activation);
            objectsIn[index] = true;
            break;
        }
        case ChangeKind::Remove:
            if (_objects[index].rigid) {
                world.removeRigidBody(static_cast<btRigidBody*>(_objects[index].object.get()));
            } else {
                world.removeCollisionObject(_objects[index].object.get());
            }
            objectsIn[index] = false;
            break;
        case ChangeKind::Place:
            Place(*_objects[index].object, change.pose, change.linear, change.angular, change.activation);
            break;
        case ChangeKind::Move:
            SetMotion(*_objects[index].object, change.pose, change.linear, change.angular, change.activation,
                      change.deactivationTime);
            break;
        case ChangeKind::Join:
            world.addConstraint(_joints[index].get(), true);
            jointsIn[index] = true;
            break;
        case ChangeKind::Unjoin:
            world.removeConstraint(_joints[index].get());
            jointsIn[index] = false;
            break;
    }
}

double BulletStepRecording::ReplayOnBareWorld() {
    BareWorld bare(_gravity, _spinCaps);
    btDiscreteDynamicsWorld& world = bare.World();
    std::vector<bool> objectsIn(_objects.size(), false);
    std::vector<bool> jointsIn(_joints.size(), false);
    _replayManifolds = 0;
    const auto start = std::chrono::steady_clock::now();
    std::size_t next = 0;
    for (std::size_t i = 0; i < _steps.size(); ++i) {
        const std::size_t end = i + 1 < _steps.size() ? _steps[i + 1].firstChange : _changes.size();
        for (; next < end; ++next) {
            Apply(world, _changes[next], objectsIn, jointsIn);
        }
        world.getSolverInfo().m_numIterations = _steps[i].solverIterations;
        bare.SetStep(_steps[i].bullet);
        world.stepSimulation(_steps[i].bullet.length, 0);
        _replayManifolds += static_cast<std::size_t>(world.getDispatcher()->getNumManifolds());
    }
    const auto finish = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < _joints.size(); ++i) {
        if (jointsIn[i]) {
            world.removeConstraint(_joints[i].get());
        }
    }
    for (std::size_t i = 0; i < _objects.size(); ++i) {
        if (!objectsIn[i]) {
            continue;
        }
        if (_objects[i].rigid) {
            world.removeRigidBody(static_cast<btRigidBody*>(_objects[i].object.get()));
        } else {
            world.removeCollisionObject(_objects[i].object.get());
        }
    }
    return std::chrono::duration<double>(finish - start).count();
}

}  // namespace bench
