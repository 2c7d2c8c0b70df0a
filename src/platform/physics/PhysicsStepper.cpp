#include "platform/physics/PhysicsStepper.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <btBulletDynamicsCommon.h>

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/engine/Engine.h"
#include "platform/physics/BodyState.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderState.h"
#include "platform/physics/PhysicsMembership.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SimulationWorld.h"

namespace platform::physics {

namespace {

// The solver's error in a step grows with the step: at 20 ms and Bullet's 10 iterations a falling
// ragdoll swings tens of degrees past its joint limits. Ten iterations hold them at 5 ms, and steps
// get iterations in proportion (40 at 20 ms, which come 50 times a second), down to a floor for the
// short steps of slow motion, where the bodies move a tenth as far in a step (5 at 0.5 ms, which
// come 2,000 times a simulated second).
constexpr int BaseSolverIterations = 10;
constexpr float BaseIterationStep = 0.005f;
constexpr int MinSolverIterations = 5;

int SolverIterations(float step) {
    return std::max(
        MinSolverIterations,
        static_cast<int>(std::lround(static_cast<float>(BaseSolverIterations) * step / BaseIterationStep)));
}

// A kinematic body that did not move in this step rests: Bullet neither saves its kinematic state nor
// refreshes its bounds, which it would do at every step for an active body although the animation
// moves the bones once a frame (slow motion steps about seven times a frame). Its velocity is zero,
// as Bullet's own saving would make it for an unmoved body, so contacts see it as still.
void Rest(btRigidBody& kinematic) {
    if (kinematic.getActivationState() == ISLAND_SLEEPING) {
        return;
    }
    kinematic.setLinearVelocity(btVector3(0, 0, 0));
    kinematic.setAngularVelocity(btVector3(0, 0, 0));
    kinematic.forceActivationState(ISLAND_SLEEPING);
}

}  // namespace

PhysicsStepper::PhysicsStepper(Engine& engine, PhysicsMembership& membership)
    : _engine(engine), _membership(membership) {}

void PhysicsStepper::Step(float fixedDeltaTime) {
    if (_posesPending && !MayStepOverPendingPoses()) {
        WritePendingPoses();
    }
    _membership.BuildAwaitingBodies();
    PrepareBodies(fixedDeltaTime);
    SimulationWorld& simulation = _membership.Simulation();
    simulation.World().getSolverInfo().m_numIterations = SolverIterations(fixedDeltaTime);
    // Inside a physics step the real delta is the real time the step stands for.
    const BulletStep step{fixedDeltaTime, _engine.GetTime().RealDeltaTime()};
    if (_observer != nullptr) {
        _observer->BeforeBulletStep(simulation.World(), step);
    }
    simulation.Step(step, _continuous);
    if (_observer != nullptr) {
        _observer->AfterBulletStep(simulation.World(), step);
    }
    _membership.Joints().Project();
    FinishStep();
}

bool PhysicsStepper::MayStepOverPendingPoses() const {
    if (_membership.HasAwaitingBodies() || _engine.Placements().Changes() != _placementsRead ||
        _membership.RosterVersion() != _rosterRead) {
        return false;
    }
    return std::all_of(_moving.begin(), _moving.end(),
                       [](const BodyState* body) { return !body->poseUnwritten || body->body->isActive(); });
}

void PhysicsStepper::SortByDepth() {
    std::vector<BodyState*>& bodies = _membership.Bodies();
    bool sorted = true;
    for (std::size_t i = 1; i < bodies.size() && sorted; ++i) {
        sorted = bodies[i - 1]->depth <= bodies[i]->depth;
    }
    if (sorted) {
        return;
    }
    _movingStale = true;
    // Insertion sort: stable, in place, and near-sorted lists cost almost nothing.
    for (std::size_t i = 1; i < bodies.size(); ++i) {
        BodyState* body = bodies[i];
        std::size_t j = i;
        while (j > 0 && bodies[j - 1]->depth > body->depth) {
            bodies[j] = bodies[j - 1];
            --j;
        }
        bodies[j] = body;
    }
}

const WorldReading& PhysicsStepper::Read(BodyState& body) {
    const Transform& transform = body.transform;
    const bool reparented = transform.Parent() != body.parentTransform;
    if (reparented) {
        body.parentTransform = transform.Parent();
        body.parentComponent =
            transform.Parent() != nullptr ? transform.Parent()->Object().GetComponent<RigidBody>() : nullptr;
        body.parentBody = nullptr;
    }
    if (body.parentBody == nullptr && body.parentComponent != nullptr) {
        body.parentBody = _membership.FindState(*body.parentComponent);
    }
    const BodyState* parent = body.parentBody;
    // Each body is read the same way from step to step, so that comparing readings finds real moves.
    const bool parentRead =
        parent != nullptr && parent->inWorld && parent->readInStep == _step && parent->reading.uniform;
    const std::uint64_t version = transform.WorldPoseVersion();
    // Nothing up the chain has changed since the last reading, which was taken the same way (from
    // the same parent reading, or by the walk): it holds.
    const bool holds = !reparented && version == body.transformVersionRead &&
                       (parentRead ? parent->readingVersion == body.parentVersionRead
                                   : body.parentVersionRead == BodyState::NotComposed);
    if (holds) {
        body.readingChanged = false;
    } else {
        const WorldReading reading =
            parentRead ? ReadWorld(transform, parent->reading) : ReadWorld(transform);
        body.readingChanged = !(reading.pose == body.reading.pose) || reading.scale != body.reading.scale;
        body.readingVersion += body.readingChanged ? 1 : 0;
        body.parentVersionRead = parentRead ? parent->readingVersion : BodyState::NotComposed;
        body.reading = reading;
        body.transformVersionRead = version;
    }
    body.readInStep = _step;
    return body.reading;
}

void PhysicsStepper::PrepareBodies(float step) {
    _continuous.clear();
    if (_engine.Placements().Changes() == _placementsRead && _membership.RosterVersion() == _rosterRead) {
        // Nothing has moved, changed parent or changed layer since the last step wrote its poses:
        // every reading holds, and only the dynamic bodies have forces to take.
        for (BodyState* body : MovingBodies()) {
            PrepareMoving(*body, step);
        }
        RestStirredKinematics();
        _placementsPrepared = _placementsRead;
        return;
    }
    const std::uint64_t placementsBefore = _engine.Placements().Changes();
    ++_step;
    _stirredKinematics.clear();
    // Layers are read at each step: a collider whose object changed layer is filed anew.
    for (ColliderState* collider : _membership.Statics()) {
        if (collider->owner.Object().Layer() != collider->proxy.layer) {
            _membership.Assembly().Refile(*collider);
        }
    }
    std::vector<BodyState*>& bodies = _membership.Bodies();
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        BodyState& body = *bodies[i];
        const WorldReading& world = Read(body);
        const int layer = body.object.Layer();
        if (body.kinematic && !body.readingChanged && body.plainShape && layer == body.proxy.layer) {
            Rest(*body.body);  // a still kinematic body: Bullet holds it where it was
            continue;
        }
        body.depth = world.depth;
        bool resized = false;
        bool relayered = layer != body.proxy.layer;
        for (ColliderState* collider : body.colliders) {
            const Collider& shape = collider->owner;
            // A collider on the body's own object keeps its size while the object's reading holds.
            if (&shape.Object() != &body.object) {
                resized = collider->RefreshShape(shape.WorldScale()) || resized;
            } else if (body.readingChanged) {
                resized = collider->RefreshShape(glm::abs(world.scale)) || resized;
            }
            relayered = relayered || (shape.IsTrigger() && shape.Object().Layer() != collider->proxy.layer);
        }
        if (relayered) {
            _membership.Assembly().Rebuild(body);
        } else if (resized) {
            _membership.Assembly().Resize(body);
        }
        btRigidBody& bullet = *body.body;
        const Pose& objectPose = world.pose;
        if (body.kinematic) {
            const bool moved = body.readingChanged && !(objectPose == body.written);
            if (moved || resized || relayered) {
                // Active, it takes its velocity from the move, its bounds anew, and wakes what it
                // touches.
                bullet.forceActivationState(DISABLE_DEACTIVATION);
                _stirredKinematics.push_back(&body);
            } else {
                Rest(bullet);
            }
            if (moved) {
                bullet.setWorldTransform(ToBullet(objectPose * body.offset));
                body.written = objectPose;
                _membership.Assembly().PlaceTriggers(body);
            }
            continue;
        }
        if (!(objectPose == body.written)) {
            const btTransform pose = ToBullet(objectPose * body.offset);
            bullet.setWorldTransform(pose);
            bullet.setInterpolationWorldTransform(pose);
            body.written = objectPose;
            body.Wake();
            _membership.Assembly().PlaceTriggers(body);
        }
        PrepareMoving(body, step);
    }
    // A body moved under another parent writes its pose after its new parents from this step on.
    SortByDepth();
    // Every body was read above; the readings hold as long as nothing has moved since.
    _placementsPrepared =
        _engine.Placements().Changes() == placementsBefore ? placementsBefore : NeverRead;
}

void PhysicsStepper::PrepareMoving(BodyState& body, float step) {
    const btRigidBody& bullet = *body.body;
    ApplyPendingForces(body, step);
    if (body.owner.DetectionMode() == CollisionDetectionMode::ContinuousDynamic) {
        _continuous.push_back(body.body.get());
    }
    body.velocityAtStepStart = FromBullet(bullet.getLinearVelocity());
    body.angularVelocityAtStepStart = FromBullet(bullet.getAngularVelocity());
    body.awakeAtStepStart = bullet.isActive();
}

void PhysicsStepper::ApplyPendingForces(BodyState& body, float step) {
    const Vec3 zero(0.0f);
    if (body.pendingForce == zero && body.pendingTorque == zero && body.pendingAcceleration == zero &&
        body.pendingAngularAcceleration == zero) {
        return;
    }
    btRigidBody& bullet = *body.body;
    const btVector3 linear = ToBullet(body.pendingForce * bullet.getInvMass() + body.pendingAcceleration);
    const btVector3 angular = bullet.getInvInertiaTensorWorld() * ToBullet(body.pendingTorque) +
                              ToBullet(body.pendingAngularAcceleration);
    bullet.setLinearVelocity(bullet.getLinearVelocity() + linear * bullet.getLinearFactor() * step);
    bullet.setAngularVelocity(bullet.getAngularVelocity() + angular * bullet.getAngularFactor() * step);
    body.pendingForce = body.pendingTorque = body.pendingAcceleration = body.pendingAngularAcceleration =
        zero;
}

void PhysicsStepper::RestStirredKinematics() {
    for (BodyState* body : _stirredKinematics) {
        Rest(*body->body);
    }
    _stirredKinematics.clear();
}

const std::vector<BodyState*>& PhysicsStepper::MovingBodies() {
    if (_movingStale || _movingRoster != _membership.RosterVersion()) {
        const std::vector<BodyState*>& bodies = _membership.Bodies();
        _moving.clear();
        std::copy_if(bodies.begin(), bodies.end(), std::back_inserter(_moving),
                     [](const BodyState* body) { return !body->kinematic; });
        _movingStale = false;
        _movingRoster = _membership.RosterVersion();
    }
    return _moving;
}

void PhysicsStepper::FinishStep() {
    for (BodyState* body : MovingBodies()) {
        body->movedInStep = body->awakeAtStepStart || body->body->isActive();
        if (body->movedInStep) {
            body->poseUnwritten = true;
            _posesPending = true;
            _membership.Assembly().PlaceTriggers(*body);
        }
    }
    // Readings that held when the bodies were prepared hold still: only Bullet has moved since.
    const std::uint64_t placements = _engine.Placements().Changes();
    if (placements != _placementsPrepared || CarriesUnmoved()) {
        WritePoses();
        return;
    }
    _placementsRead = placements;
    _rosterRead = _membership.RosterVersion();
}

void PhysicsStepper::WritePendingPoses() {
    if (_posesPending) {
        WritePoses();
    }
}

void PhysicsStepper::WritePoses() {
    _posesPending = false;
    for (BodyState* body : _moving) {
        if (!body->poseUnwritten) {
            continue;
        }
        body->poseUnwritten = false;
        const Pose objectPose = body->ObjectPose();
        body->transform.SetPositionAndRotation(objectPose.position, objectPose.rotation);
        // Read back as the next step will read it, so that only a move by code counts as a teleport.
        body->written = Read(*body).pose;
    }
    // A step that wrote nothing and in which nothing else moved leaves the readings as they were.
    const std::uint64_t placements = _engine.Placements().Changes();
    _placementsRead = placements == _placementsPrepared || ReadingsHold() ? placements : NeverRead;
    _rosterRead = _membership.RosterVersion();
}

bool PhysicsStepper::CarriesUnmoved() {
    RefreshCarried();
    return std::any_of(_carriers.begin(), _carriers.end(), [](const BodyState* carrier) {
        return carrier->movedInStep && !carrier->kinematic &&
               std::any_of(carrier->carried.begin(), carrier->carried.end(),
                           [](const BodyState* body) { return body->kinematic || !body->movedInStep; });
    });
}

void PhysicsStepper::RefreshCarried() {
    const std::uint64_t reparents = _engine.Placements().Reparents();
    if (_carriedRoster == _membership.RosterVersion() && _carriedReparents == reparents) {
        return;
    }
    _carriedRoster = _membership.RosterVersion();
    _carriedReparents = reparents;
    const std::vector<BodyState*>& bodies = _membership.Bodies();
    for (BodyState* body : bodies) {
        body->carried.clear();
    }
    _carriers.clear();
    for (BodyState* body : bodies) {
        for (const Transform* above = body->transform.Parent(); above != nullptr; above = above->Parent()) {
            BodyState* carrier = _membership.BodyOn(above->Object());
            if (carrier == nullptr) {
                continue;
            }
            if (carrier->carried.empty()) {
                _carriers.push_back(carrier);
            }
            carrier->carried.push_back(body);
        }
    }
}

bool PhysicsStepper::ReadingsHold() const {
    // A written body was read back after every write above it (parents are written first); a body
    // carried by a written one without being written itself (asleep, or kinematic like a projectile
    // stuck in a bone) has moved since its reading. Meshes and effects under the bones do not count:
    // only bodies' readings are kept.
    const std::vector<BodyState*>& bodies = _membership.Bodies();
    return std::all_of(bodies.begin(), bodies.end(), [](const BodyState* body) {
        return body->transform.WorldPoseVersion() == body->transformVersionRead;
    });
}

}  // namespace platform::physics
