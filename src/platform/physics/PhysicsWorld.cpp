/*
 * Hands each call on to the part that does the work: the membership, the stepper, the contact
 * dispatcher or the queries. A fixed step runs the stepper first, then gathers the pairs that
 * began in the simulation it left, and sends the callbacks last. The Bullet world belongs to the
 * membership, so calls that need it go through there.
 */
#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include "platform/engine/Engine.h"
#include "platform/physics/BodyState.h"
#include "platform/physics/ContactDispatcher.h"
#include "platform/physics/PhysicsMembership.h"
#include "platform/physics/PhysicsQueries.h"
#include "platform/physics/PhysicsStepper.h"
#include "platform/physics/SimulationWorld.h"

namespace platform {

// The stepper and the queries are handed the membership, so it must exist first. The order that
// counts is the members' declaration order in the class, which also destroys both of them before
// the membership.
PhysicsWorld::PhysicsWorld(Engine& engine, PhysicsSettings settings)
    : _settings(settings),
      _membership(std::make_unique<physics::PhysicsMembership>(_settings, engine.GetLog())),
      _stepper(std::make_unique<physics::PhysicsStepper>(engine, *_membership)),
      _contacts(std::make_unique<physics::ContactDispatcher>()),
      _queries(std::make_unique<physics::PhysicsQueries>(*_membership, _settings)) {}

// Defined here because the header only declares the parts' types, and `unique_ptr` needs the full
// types to delete them.
PhysicsWorld::~PhysicsWorld() = default;

// Looked up anew on each call: SceneBuilt rebuilds the simulation, so don't keep the reference
// across a scene load.
btDiscreteDynamicsWorld& PhysicsWorld::NativeWorld() {
    return _membership->Simulation().World();
}

// The stepper keeps the bare pointer and owns nothing, so the observer must live until it is
// replaced or cleared with null.
void PhysicsWorld::ObserveSteps(PhysicsStepObserver* observer) {
    _stepper->Observe(observer);
}

std::size_t PhysicsWorld::BodyCount() const {
    return _membership->Bodies().size();
}

std::size_t PhysicsWorld::StaticColliderCount() const {
    return _membership->Statics().size();
}

void PhysicsWorld::SetGravity(Vec3 gravity) {
    _settings.gravity = gravity;
    _membership->Simulation().World().setGravity(physics::ToBullet(gravity));
    // Bullet passes a new world gravity on to awake bodies only, so each body's settings are
    // applied again here. The wake matters too: a sleeping body isn't integrated and would ignore
    // the change until something disturbed it.
    for (physics::BodyState* body : _membership->Bodies()) {
        _membership->Assembly().ApplyMotionSettings(*body);
        body->Wake();
    }
}

void PhysicsWorld::SceneBuilt(Scene&) {
    _membership->RebuildSimulation();
    _contacts->Reset();
}

void PhysicsWorld::OnPhysicsStep(float fixedDeltaTime) {
    _stepper->Step(fixedDeltaTime);
    const std::vector<physics::ContactEvent>& began = _contacts->Gather(_membership->Simulation(), fixedDeltaTime);
    // With no pair to report, the writing is left to CompleteSteps or to a later step.
    if (!began.empty()) {
        _stepper->WritePendingPoses();  // the callbacks read the bodies where this step left them
    }
    _contacts->Dispatch(began);
}

void PhysicsWorld::CompleteSteps() {
    _stepper->WritePendingPoses();
}

void PhysicsWorld::Join(RigidBody& body) {
    _membership->Join(body);
}
void PhysicsWorld::Leave(RigidBody& body) {
    _membership->Leave(body);
}
void PhysicsWorld::Release(RigidBody& body) {
    _membership->Release(body);
}
physics::BodyState& PhysicsWorld::StateOf(RigidBody& body) {
    return _membership->StateOf(body);
}
void PhysicsWorld::Changed(RigidBody& body) {
    _membership->Changed(body);
}
// Works on the body's existing record without rebuilding its Bullet objects, unlike Changed, so
// the body must have joined before.
void PhysicsWorld::MotionSettingsChanged(RigidBody& body) {
    _membership->Assembly().ApplyMotionSettings(_membership->StateOf(body));
}

void PhysicsWorld::Join(Collider& collider) {
    _membership->Join(collider);
}
void PhysicsWorld::Leave(Collider& collider) {
    _membership->Leave(collider);
}
void PhysicsWorld::Release(Collider& collider) {
    _membership->Release(collider);
}
physics::ColliderState& PhysicsWorld::StateOf(Collider& collider) {
    return _membership->StateOf(collider);
}
void PhysicsWorld::Changed(Collider& collider) {
    _membership->Changed(collider);
}

void PhysicsWorld::Join(Joint& joint) {
    _membership->Joints().Join(joint);
}
void PhysicsWorld::Leave(Joint& joint) {
    _membership->Joints().Leave(joint);
}
void PhysicsWorld::Release(Joint& joint) {
    _membership->Joints().Release(joint);
}
physics::JointState& PhysicsWorld::StateOf(Joint& joint) {
    return _membership->Joints().StateOf(joint);
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, RaycastHit& hit,
                           TriggerQuery triggers) {
    return _queries->Raycast(origin, direction, maxDistance, mask, hit, triggers);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 centre, float radius, LayerMask mask,
                                                   TriggerQuery triggers) {
    std::vector<Collider*> found;
    OverlapSphere(centre, radius, mask, found, triggers);
    return found;
}

void PhysicsWorld::OverlapSphere(Vec3 centre, float radius, LayerMask mask, std::vector<Collider*>& found,
                                 TriggerQuery triggers) {
    _queries->OverlapSphere(centre, radius, mask, found, triggers);
}

// Dereferences the service at once, so call it only on an engine that already has its physics
// world.
PhysicsWorld& Physics(Engine& engine) {
    return *engine.Service<PhysicsWorld>();
}

}  // namespace platform
