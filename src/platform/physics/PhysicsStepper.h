#pragma once

#include <cstdint>
#include <vector>

class btRigidBody;

namespace platform {
class Engine;
class PhysicsStepObserver;
}  // namespace platform

namespace platform::physics {

class PhysicsMembership;
struct BodyState;
struct WorldReading;

// One fixed step of the physics world, in its phases: bodies take their objects' poses and the
// forces gathered since the last step, Bullet steps, joints pulled apart are projected back, and
// dynamic bodies write their poses to their transforms, parents first.
class PhysicsStepper {
public:
    PhysicsStepper(Engine& engine, PhysicsMembership& membership);

    void Step(float fixedDeltaTime);
    void Observe(PhysicsStepObserver* observer) { _observer = observer; }

private:
    void PrepareBodies(float step);
    // Forces, continuous detection and the step-start state of a dynamic body.
    void PrepareMoving(BodyState& body, float step);
    // The forces gathered since the last step, spent over `step` seconds.
    void ApplyPendingForces(BodyState& body, float step);
    // Kinematic bodies moved by the last step that looked at every body; none has moved since.
    void RestStirredKinematics();
    const std::vector<BodyState*>& MovingBodies();
    void WritePoses();
    // Whether every body's reading still matches its object's world pose.
    bool ReadingsHold() const;
    void SortByDepth();
    // The body's object's world reading now, composed from its parent body's when that was read in
    // this step (parents are read first).
    const WorldReading& Read(BodyState& body);

    Engine& _engine;
    PhysicsMembership& _membership;
    PhysicsStepObserver* _observer = nullptr;
    std::vector<BodyState*> _moving;  // the dynamic bodies, in the membership's order
    bool _movingStale = true;
    std::uint64_t _movingRoster = 0;             // the membership's roster when `_moving` was made
    std::vector<BodyState*> _stirredKinematics;  // kinematic bodies left active by their move
    std::vector<btRigidBody*> _continuous;       // the dynamic continuous bodies of the current step
    std::uint64_t _step = 0;                     // counts the steps that look at every body
    // The engine's placement count and the membership's roster when every body's reading was last
    // known to hold.
    static constexpr std::uint64_t NeverRead = ~std::uint64_t{0};
    std::uint64_t _placementsRead = NeverRead;
    std::uint64_t _rosterRead = NeverRead;
    // The placement count when the current step's bodies were prepared, every reading holding then;
    // NeverRead when something moved while they were read.
    std::uint64_t _placementsPrepared = NeverRead;
};

}  // namespace platform::physics
