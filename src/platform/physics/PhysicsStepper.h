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
//
// Between two steps with no game code between them only the next step reads the transforms, and it
// reads none while nothing has moved: so the moved bodies' poses stay in Bullet alone until game code
// may look (`WritePendingPoses`, which the engine and the contact callbacks call first), or until the
// next step would read them. Slow motion takes about seven steps a frame. A step writes at once when
// a body it moved carries a body it did not (a projectile stuck in a bone, a sleeping limb): the next
// step reads that one.
class PhysicsStepper {
public:
    PhysicsStepper(Engine& engine, PhysicsMembership& membership);

    void Step(float fixedDeltaTime);
    // Writes the poses of the bodies moved since their last writing to their transforms, parents
    // first, as each step's end would have.
    void WritePendingPoses();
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
    // Marks the bodies this step moved, places their triggers, and writes the poses unless they may
    // wait for game code.
    void FinishStep();
    // Whether the next step may go on with poses unwritten: it will read no transform (nothing has
    // moved, no body is waiting to be built) and every body waiting to be written is awake, so that
    // this step moves it again.
    bool MayStepOverPendingPoses() const;
    // Whether a body this step moved carries one it did not move.
    bool CarriesUnmoved();
    void RefreshCarried();
    // Writes the waiting poses, and notes whether every body's reading holds after them.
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
    bool _posesPending = false;                  // some body's pose is in Bullet alone
    std::vector<BodyState*> _carriers;           // the dynamic bodies carrying others
    // The membership's roster and the engine's reparent count when the carried lists were made.
    std::uint64_t _carriedRoster = ~std::uint64_t{0};
    std::uint64_t _carriedReparents = ~std::uint64_t{0};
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
