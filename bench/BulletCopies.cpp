/*
 * Rebuilds a body or a joint from what the original's getters report; the copies belong to the
 * caller, who must keep the shared shape and the joined bodies alive longer than them.
 */
#include "BulletCopies.h"

namespace bench {

std::unique_ptr<btRigidBody> CopyBody(const btRigidBody& body) {
    // Bullet stores the inverse: 0.5 gives mass 2, and 0, an immovable body, stays 0 instead of
    // dividing by zero.
    const float mass = body.getInvMass() > 0.0f ? 1.0f / body.getInvMass() : 0.0f;
    const btVector3 inverse = body.getInvInertiaDiagLocal();
    const btVector3 inertia(inverse.x() > 0 ? 1 / inverse.x() : 0, inverse.y() > 0 ? 1 / inverse.y() : 0,
                            inverse.z() > 0 ? 1 / inverse.z() : 0);
    btRigidBody::btRigidBodyConstructionInfo info(
        mass, nullptr, const_cast<btCollisionShape*>(body.getCollisionShape()), inertia);
    // With no motion state, the body takes its pose from here.
    info.m_startWorldTransform = body.getWorldTransform();
    info.m_linearDamping = body.getLinearDamping();
    info.m_angularDamping = body.getAngularDamping();
    auto copy = std::make_unique<btRigidBody>(info);
    // The constructor derives the static flag from the mass, so the original's flags go in
    // afterwards.
    copy->setCollisionFlags(body.getCollisionFlags());
    copy->setFlags(body.getFlags());
    return copy;
}

std::unique_ptr<btTypedConstraint> CopyJoint(const btTypedConstraint& joint, btRigidBody& a, btRigidBody& b) {
    if (joint.getConstraintType() == HINGE_CONSTRAINT_TYPE) {
        const auto& hinge = static_cast<const btHingeConstraint&>(joint);
        // Each frame is local to its body, so a and b must keep the original's order.
        auto copy = std::make_unique<btHingeConstraint>(a, b, hinge.getAFrame(), hinge.getBFrame());
        copy->setLimit(hinge.getLowerLimit(), hinge.getUpperLimit());
        return copy;
    }
    // Every type but a hinge reaches this unchecked cast.
    const auto& cone = static_cast<const btConeTwistConstraint&>(joint);
    auto copy = std::make_unique<btConeTwistConstraint>(a, b, cone.getAFrame(), cone.getBFrame());
    copy->setLimit(cone.getSwingSpan1(), cone.getSwingSpan2(), cone.getTwistSpan(), cone.getLimitSoftness(),
                   cone.getBiasFactor(), cone.getRelaxationFactor());
    return copy;
}

}  // namespace bench
