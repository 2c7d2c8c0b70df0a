#include "platform/physics/PhysicsJoints.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/core/SceneObject.h"
#include "platform/io/Log.h"
#include "platform/physics/BodyState.h"
#include "platform/physics/Joint.h"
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

constexpr float ConeSoftness = 1.0f;    // the limits hold from the full span on
constexpr float ConeBias = 0.5f;        // share of a limit's overshoot corrected per step
constexpr float ConeRelaxation = 1.0f;  // share of the limit's impulse applied

// A fresh Bullet constraint for the limits, between the joint frames on either body (in the Bullet
// bodies' frames), made when a joint takes hold.
std::unique_ptr<btTypedConstraint> MakeConstraint(const JointLimits& limits, btRigidBody& connected,
                                                  btRigidBody& own, const Pose& connectedFrame,
                                                  const Pose& ownFrame) {
    if (limits.kind == JointLimits::Kind::Hinge) {
        auto hinge =
            std::make_unique<btHingeConstraint>(connected, own, ToBullet(connectedFrame), ToBullet(ownFrame));
        if (limits.limited) {
            // Bullet's hinge angle is the connected body's turn seen from the own one: the own
            // object's turn negated.
            hinge->setLimit(-limits.high, -limits.low);
        }
        return hinge;
    }
    // The cone twist's twist range is symmetric about the frames' rest, and it reads the swing cone
    // in the own body's frame: turning the connected frame by the middle of the authored range
    // centres the twist there and leaves the cone's axes on the own bone's swing axes.
    const Pose centred = connectedFrame * Pose{Vec3(0.0f), glm::angleAxis(limits.twistCentre, math::Right)};
    auto coneTwist =
        std::make_unique<btConeTwistConstraint>(connected, own, ToBullet(centred), ToBullet(ownFrame));
    // A firmer bias than Bullet's default of 0.3: a ragdoll stepped coarsely still keeps close to
    // its limits when it lands.
    coneTwist->setLimit(limits.swing1, limits.swing2, limits.twist, ConeSoftness, ConeBias, ConeRelaxation);
    return coneTwist;
}

}  // namespace

PhysicsJoints::PhysicsJoints(PhysicsMembership& membership, Log& log) : _membership(membership), _log(log) {}

PhysicsJoints::~PhysicsJoints() = default;

JointState& PhysicsJoints::StateOf(Joint& joint) {
    std::unique_ptr<JointState>& state = _states[&joint];
    if (state == nullptr) {
        state = std::make_unique<JointState>(joint);
    }
    return *state;
}

void PhysicsJoints::Join(Joint& component) {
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
        _log.Error("the joint on '" + component.Object().Path() +
                   "' holds nothing: its object has no rigid body");
    }
    _joints.push_back(&joint);
    Update(joint);
}

void PhysicsJoints::Leave(Joint& component) {
    JointState& joint = StateOf(component);
    if (!joint.joined) {
        return;
    }
    Unhold(joint);
    joint.joined = false;
    _joints.erase(std::find(_joints.begin(), _joints.end(), &joint));
}

void PhysicsJoints::Release(Joint& component) {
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
    const Joint& component = joint.owner;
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
    if (connected == nullptr && joint.worldAnchor == nullptr) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, nullptr);
        joint.worldAnchor = std::make_unique<btRigidBody>(info);
    }
    btRigidBody& partner = connected != nullptr ? *connected->body : *joint.worldAnchor;
    const Pose connectedFrame =
        connected != nullptr ? connected->offset.Inverse() * joint.restInConnected : joint.restInConnected;
    const Pose ownFrame = own->offset.Inverse() * component.FrameInObject();
    joint.constraint = MakeConstraint(component.Limits(), partner, *own->body, connectedFrame, ownFrame);
    joint.connectedAnchor = connectedFrame.position;
    joint.ownAnchor = ownFrame.position;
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
        const float reach = joint->owner.Limits().projectionDistance;
        if (!std::isfinite(reach)) {
            continue;
        }
        BodyState& own = *SimulationWorld::ProxyOf(joint->constraint->getRigidBodyB()).body;
        if (own.owner.IsKinematic()) {
            continue;
        }
        const btTransform& partner = joint->constraint->getRigidBodyA().getWorldTransform();
        btTransform ownPose = own.body->getWorldTransform();
        const btVector3 gap =
            partner * ToBullet(joint->connectedAnchor) - ownPose * ToBullet(joint->ownAnchor);
        if (gap.length() > reach) {
            ownPose.setOrigin(ownPose.getOrigin() + gap);
            own.body->setWorldTransform(ownPose);
            own.body->setInterpolationWorldTransform(ownPose);
        }
    }
}

}  // namespace platform::physics
