#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/PhysicsWorld.h"

// What the game asked of Bullet over a run, kept so that the same steps can be replayed on a world
// of Bullet alone. Watching the game's world step by step, it keeps a copy of every collision object
// that joins (its shape, mass, flags, filter and state), every joint, and between two steps every
// change the game made to them: objects and joints added and removed, kinematic and static objects
// placed, rested or woken (a kinematic body's activation and velocity), dynamic bodies moved, pushed
// (a new velocity), woken or put to sleep; each body's cap on spin; and each step's length, solver
// iterations and sleep clock. The copies are made when an object is first seen, so they outlive the
// game's own.
namespace bench {

class BulletStepRecording : public platform::PhysicsStepObserver {
public:
    BulletStepRecording();
    ~BulletStepRecording();
    BulletStepRecording(const BulletStepRecording&) = delete;
    BulletStepRecording& operator=(const BulletStepRecording&) = delete;

    void BeforeBulletStep(btDiscreteDynamicsWorld& world, const platform::BulletStep& step) override;
    void AfterBulletStep(btDiscreteDynamicsWorld& world, const platform::BulletStep& step) override;

    // Plays the recorded steps on a fresh btDiscreteDynamicsWorld of the game's configuration (its
    // gravity, its pair rules in a filter: the layers' groups and masks, no pair of two sides that
    // do not move under the solver, none within one body; resting kinematic bodies' bounds filed
    // at each step, deactivation counted on the sleep clock and each body's spin held under its
    // cap, as the game's world does), the changes before each step as a Bullet user would make them.
    // Returns the wall seconds of the whole sequence, changes and steps; may be called again.
    double ReplayOnBareWorld();

    // The contact manifolds (pairs of touching or nearly touching objects) summed over the steps,
    // of the game's world and of the last replay: how alike the two worlds' collision work was.
    std::size_t GameManifolds() const { return _gameManifolds; }
    std::size_t ReplayManifolds() const { return _replayManifolds; }

    std::size_t Steps() const { return _steps.size(); }
    std::size_t Objects() const { return _objects.size(); }
    std::size_t Changes() const { return _changes.size(); }

private:
    enum class ChangeKind : std::uint8_t { Add, Remove, Place, Move, Join, Unjoin };
    struct Change {
        ChangeKind kind;
        int id;  // an object's, or for Join and Unjoin a joint's
        btTransform pose;
        btVector3 linear;
        btVector3 angular;
        int activation;
        float deactivationTime;
    };
    struct Step {
        platform::BulletStep bullet;  // its length and sleep clock
        int solverIterations;
        std::size_t firstChange;  // its changes run up to the next step's first
    };
    struct Copy {
        std::unique_ptr<btCollisionObject> object;  // a btRigidBody when `rigid`
        bool rigid = false;
        int group = 0;
        int mask = 0;
        btVector3 gravity{0, 0, 0};
    };
    // What the game's object was like when last looked at, to tell its changes.
    struct Seen {
        int id;
        std::size_t shape;  // the shape's signature
        int flags;
        float inverseMass;
        btTransform pose;
        btVector3 linear;
        btVector3 angular;
        int activation;
        float deactivationTime;
        std::uint64_t step;  // the last step before which it was in the world
    };
    struct SeenJoint {
        int id;
        std::uint64_t step;
    };

    void NoteObjects(btDiscreteDynamicsWorld& world);
    void NoteObject(const btCollisionObject& object);
    void NoteJoints(btDiscreteDynamicsWorld& world);
    void ForgetLeftObjects();
    int CopyObject(const btCollisionObject& object, bool inWorld);
    int CopyOfBody(const btRigidBody& body);
    btCollisionShape* CopyShape(const btCollisionShape& shape);
    void Record(ChangeKind kind, int id, const btCollisionObject* object);
    static Seen Look(const btCollisionObject& object, int id, std::uint64_t step);
    void Apply(btDiscreteDynamicsWorld& world, const Change& change, std::vector<bool>& objectsIn,
               std::vector<bool>& jointsIn);

    std::size_t _gameManifolds = 0;
    std::size_t _replayManifolds = 0;
    btVector3 _gravity{0, 0, 0};  // the world's, units per second squared
    std::vector<Step> _steps;
    std::vector<Change> _changes;
    std::vector<Copy> _objects;
    std::vector<std::unique_ptr<btCollisionShape>> _shapes;
    std::vector<std::unique_ptr<btTypedConstraint>> _joints;
    std::unordered_map<const btCollisionObject*, Seen> _seen;
    std::unordered_map<const btTypedConstraint*, SeenJoint> _seenJoints;
    // Bodies that joints hold but the world does not (a joint's anchor in the world), by original.
    std::unordered_map<const btRigidBody*, int> _outside;
    // The game's bodies, numbered from 1 for the copies' pair rule.
    std::unordered_map<const void*, int> _owners;
    // Each rigid copy's cap on spin (radians per second), by the copy's third user index.
    std::vector<float> _spinCaps;
};

}  // namespace bench
