#pragma once

#include <memory>

#include <btBulletDynamicsCommon.h>

// Copies of the physics layer's Bullet objects for a world of Bullet alone, so that a benchmark
// times the same bodies and joints without the layer.
namespace bench {

// A body of the same shape (shared, not copied), mass, inertia, pose, damping and flags. Bullet
// sets a body's gravity when it joins a world: the caller adds it, then gives it the original's.
std::unique_ptr<btRigidBody> CopyBody(const btRigidBody& body);
// The layer joins bodies by hinges and cone twists; the copy joins a and b the same way.
std::unique_ptr<btTypedConstraint> CopyJoint(const btTypedConstraint& joint, btRigidBody& a, btRigidBody& b);

}  // namespace bench
