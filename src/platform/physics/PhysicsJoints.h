#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {

class Joint;
class Log;

namespace physics {

class PhysicsMembership;
struct BodyState;
struct JointState;

// The joints of the physics world. A joint holds while both of its bodies are in the
// world and one of them moves; it takes hold again whenever its bodies are rebuilt.
class PhysicsJoints {
public:
    PhysicsJoints(PhysicsMembership& membership, Log& log);
    ~PhysicsJoints();
    PhysicsJoints(const PhysicsJoints&) = delete;
    PhysicsJoints& operator=(const PhysicsJoints&) = delete;

    JointState& StateOf(Joint& joint);
    void Join(Joint& joint);
    void Leave(Joint& joint);
    void Release(Joint& joint);

    void UpdateJointsOf(const BodyState& body);
    void ReleaseJointsOf(const BodyState& body);
    // After the step: joints with projection pulled apart further than they allow are put together.
    void Project();

private:
    void Update(JointState& joint);
    void Unhold(JointState& joint);
    bool Involves(const JointState& joint, const BodyState& body) const;

    PhysicsMembership& _membership;
    Log& _log;
    std::unordered_map<const Joint*, std::unique_ptr<JointState>> _states;
    std::vector<JointState*> _joints;   // in join order
    std::vector<JointState*> _holding;  // in the order they took hold
};

}  // namespace physics
}  // namespace platform
