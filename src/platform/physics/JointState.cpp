/*
 * Sets up and tears down one joint's record.
 */
#include "platform/physics/JointState.h"

#include <btBulletDynamicsCommon.h>

namespace platform::physics {

JointState::JointState(Joint& owner) : owner(owner) {}

// Defined here because deleting the `unique_ptr` members needs Bullet's complete types.
JointState::~JointState() = default;

}  // namespace platform::physics
