#include "platform/physics/PhysicsJoints.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/core/SceneObject.h"
#include "platform/io/Log.h"
#include "platform/physics/BodyState.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/JointState.h"
#include "platform/physics/PhysicsMembership.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SimulationWorld.h"

namespace platform::physics {

namespace {

bool InBullet(const btCollisionObject* object) {
    return object != nullptr && object->getBroadphaseHandle() != nullptr;
}

Pose ObjectWorldPose(const SceneObject& object) {
    return ReadWorld(object.GetTransform()).pose;
}

}  // namespace

PhysicsJoints::PhysicsJoints(PhysicsMembership& membership, Log& log) : _membership(membership), _log(log) {}

PhysicsJoints::~PhysicsJoints() = default;

JointState& PhysicsJoints::StateOf(CharacterJoint& joint) {
    std::unique_ptr<JointState>& state = _states[&joint];
    if (state == nullptr) {
        state = std::make_unique<JointState>(joint);
    }
    return *state;
}

void PhysicsJoints::Join(CharacterJoint& component) {
    JointState& joint = StateOf(component);
    if (joint.joined) {
        return;
    }
    joint.joined = true;
    if (!joint.restKnown) {
        const Pose jointInWorld = ObjectWorldPose(component.Object()) * component.FrameInObject();
        const RigidBody* connected = component.ConnectedBody();
        joint.restInConnected = connected != nullptr
                                    ? ObjectWorldPose(connected->Object()).Inverse() * jointInWorld
                                    : jointInWorld;
        joint.restKnown = true;
    }
    if (component.OwnBody() == nullptr) {
        _log.Error("the character joint on '" + component.Object().Path() +
                   "' holds nothing: its object has no rigid body");
    }
    _joints.push_back(&joint);
    Update(joint);
}

void PhysicsJoints::Leave(CharacterJoint& component) {
    JointState& joint = StateOf(component);
    if (!joint.joined) {
        return;
    }
    Unhold(joint);
    joint.joined = false;
    _joints.erase(std::find(_joints.begin(), _joints.end(), &joint));
}

void PhysicsJoints::Release(CharacterJoint& component) {
    Leave(component);
    _states.erase(&component);
}

bool PhysicsJoints::Involves(const JointState& joint, const BodyState& body) const {
    return joint.owner.OwnBody() == &body.owner || joint.owner.ConnectedBody() == &body.owner;
}

void PhysicsJoints::UpdateJointsOf(const BodyState& body) {
    for (JointState* joint : _joints) {
        if (Involves(*joint, body)) {
            Update(*joint);
        }
    }
}

void PhysicsJoints::ReleaseJointsOf(const BodyState& body) {
    for (JointState* joint : _joints) {
        if (Involves(*joint, body)) {
            Unhold(*joint);
        }
    }
}

void PhysicsJoints::Update(JointState& joint) {
    const CharacterJoint& component = joint.owner;
    const RigidBody* ownBody = component.OwnBody();
    const RigidBody* connectedBody = component.ConnectedBody();
    BodyState* own = ownBody != nullptr ? _membership.FindState(*ownBody) : nullptr;
    BodyState* connected = connectedBody != nullptr ? _membership.FindState(*connectedBody) : nullptr;
    const bool bodiesReady =
        own != nullptr && InBullet(own->body.get()) &&
        (connectedBody == nullptr || (connected != nullptr && InBullet(connected->body.get())));
    const bool moves = own != nullptr && (!ownBody->IsKinematic() ||
                                          (connectedBody != nullptr && !connectedBody->IsKinematic()));
    if (!joint.joined || !bodiesReady || !moves || connectedBody == ownBody) {
        Unhold(joint);
        return;
    }
    if (joint.holding) {
        return;
    }
    const Pose connectedFrame =
        connected != nullptr ? connected->offset.Inverse() * joint.restInConnected : joint.restInConnected;
    const Pose ownFrame = own->offset.Inverse() * component.FrameInObject();
    // The joint frame's x is the twist axis, z the swing axis. Bullet's 6-DoF joint reads the turn
    // through the connected frame seen from the own one, Euler z-y-x: its x angle is the own object's
    // twist negated; the swing limits are symmetric.
    if (connected == nullptr && joint.worldAnchor == nullptr) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, nullptr);
        joint.worldAnchor = std::make_unique<btRigidBody>(info);
    }
    btRigidBody& partner = connected != nullptr ? *connected->body : *joint.worldAnchor;
    if (joint.constraint == nullptr) {
        joint.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(
            partner, *own->body, ToBullet(connectedFrame), ToBullet(ownFrame), RO_ZYX);
    } else {
        joint.constraint->setFrames(ToBullet(connectedFrame), ToBullet(ownFrame));
    }
    // The anchors stay together; each angle keeps to its own range.
    joint.constraint->setLinearLowerLimit(btVector3(0, 0, 0));
    joint.constraint->setLinearUpperLimit(btVector3(0, 0, 0));
    const float swing1 = glm::radians(std::abs(component.Swing1Limit()));
    const float swing2 = glm::radians(std::abs(component.Swing2Limit()));
    joint.constraint->setAngularLowerLimit(
        btVector3(-glm::radians(component.HighTwistLimit()), -swing2, -swing1));
    joint.constraint->setAngularUpperLimit(
        btVector3(-glm::radians(component.LowTwistLimit()), swing2, swing1));
    _membership.Simulation().World().addConstraint(joint.constraint.get(), true);
    joint.holding = true;
    _holding.push_back(&joint);
}

void PhysicsJoints::Unhold(JointState& joint) {
    if (joint.holding) {
        _membership.Simulation().World().removeConstraint(joint.constraint.get());
        joint.holding = false;
        _holding.erase(std::find(_holding.begin(), _holding.end(), &joint));
    }
}

void PhysicsJoints::Project() {
    for (JointState* joint : _holding) {
        if (!joint->owner.EnableProjection()) {
            continue;
        }
        BodyState& own = *SimulationWorld::ProxyOf(joint->constraint->getRigidBodyB()).body;
        if (own.owner.IsKinematic()) {
            continue;
        }
        const btTransform& partner = joint->constraint->getRigidBodyA().getWorldTransform();
        btTransform ownPose = own.body->getWorldTransform();
        const btVector3 gap = partner * joint->constraint->getFrameOffsetA().getOrigin() -
                              ownPose * joint->constraint->getFrameOffsetB().getOrigin();
        if (gap.length() > joint->owner.ProjectionDistance()) {
            ownPose.setOrigin(ownPose.getOrigin() + gap);
            own.body->setWorldTransform(ownPose);
            own.body->setInterpolationWorldTransform(ownPose);
        }
    }
}

}  // namespace platform::physics
