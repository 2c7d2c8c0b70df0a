#include <gtest/gtest.h>

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "PhysicsTestKit.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"
#include "platform/engine/Engine.h"

namespace {

using physics_testing::PhysicsScene;
using platform::RigidBody;
using platform::SceneObject;
using platform::Vec3;

// Slow motion as combat runs it: about seven steps of 0.5 ms in a frame of 1/60 s at a fifth of the
// speed.
constexpr float SlowStep = 0.0005f;
constexpr float SlowScale = 0.2f;
constexpr double FrameSeconds = 1.0 / 60.0;

// Lives on a dynamic body and, wherever game code runs between two physics steps (a routine resumed
// after a step, a contact callback), measures how far the body's object and an object carried under
// it stand from where the physics world has the body. Counts the steps of each frame, so that the
// test can tell a check made before another step of the same frame from one made at its last step.
class PoseWitness : public platform::Behaviour {
public:
    RigidBody* body = nullptr;
    const platform::Transform* carried = nullptr;
    Vec3 carriedOffset{0.0f};  // where the carried object sits in the body's frame, world units

    float worstRoutineError = 0.0f;  // world units
    int routineChecks = 0;
    int framesWithSteps = 0;
    float worstContactError = 0.0f;  // world units
    int contactStep = 0;             // the step of its frame (from 1) at which the first contact began
    int contactFrameSteps = 0;       // the steps of that frame

    platform::Routine Watch() {
        while (true) {
            co_await platform::NextPhysicsStep();
            ++_stepInFrame;
            ++routineChecks;
            worstRoutineError = std::max(worstRoutineError, Error());
        }
    }

    void OnContactBegin(const platform::Collision&) override {
        if (contactStep == 0) {
            contactStep = _stepInFrame + 1;  // routines of this step resume after the callbacks
        }
        worstContactError = std::max(worstContactError, Error());
    }

    void OnFrame() override {
        framesWithSteps += _stepInFrame > 0 ? 1 : 0;
        if (contactStep > 0 && contactFrameSteps == 0) {
            contactFrameSteps = _stepInFrame;
        }
        _stepInFrame = 0;
    }

private:
    float Error() const {
        const Vec3 own = GetTransform().Position();
        const Vec3 expectedCarried = body->Position() + body->Rotation() * carriedOffset;
        return std::max(glm::length(own - body->Position()), glm::length(carried->Position() - expectedCarried));
    }

    int _stepInFrame = 0;
};

// A spinning ball dropped onto a floor in slow motion, with a marker hung half a unit off its centre
// (as a weapon or a hit effect hangs under a ragdoll bone). Between the steps of a frame the ball
// moves about a millimetre and turns about 0.15 degrees: a pose left over from an earlier step shows.
class PoseBetweenSteps : public ::testing::Test {
protected:
    PoseBetweenSteps() : scene(SlowStep) {
        scene.engine->GetTime().SetTimeScale(SlowScale);
        scene.StaticBox("Floor", {0.0f, 0.0f, 0.0f}, {10.0f, 1.0f, 10.0f});
        RigidBody& ball = scene.Ball("Ball", {0.0f, 1.05f, 0.0f}, 0.25f);
        ball.SetAngularVelocity({0.0f, 0.0f, 6.0f});
        SceneObject& marker = scene.At("Marker", {0.0f, 0.0f, 0.0f}, &ball.Object());
        marker.GetTransform().SetLocalPosition({0.5f, 0.0f, 0.0f});
        witness = &ball.Object().AddComponent<PoseWitness>();
        witness->body = &ball;
        witness->carried = &marker.GetTransform();
        witness->carriedOffset = {0.25f, 0.0f, 0.0f};  // the ball's object is scaled to its diameter, 0.5
        witness->StartRoutine(witness->Watch());
    }

    PhysicsScene scene;
    PoseWitness* witness = nullptr;
};

constexpr float Tolerance = 1e-5f;  // world units; a step's motion here is a hundred times more

TEST_F(PoseBetweenSteps, ARoutineResumedAfterAStepReadsThatStepsPose) {
    scene.Frames(30, FrameSeconds);

    ASSERT_GT(witness->routineChecks, 4 * witness->framesWithSteps) << "not several steps a frame";
    EXPECT_LT(witness->worstRoutineError, Tolerance);
}

TEST_F(PoseBetweenSteps, AContactCallbackBeforeTheLastStepOfAFrameReadsThatStepsPose) {
    scene.Frames(120, FrameSeconds);

    ASSERT_GT(witness->contactStep, 0) << "the ball never reached the floor";
    ASSERT_LT(witness->contactStep, witness->contactFrameSteps) << "the contact came at a frame's last step";
    EXPECT_LT(witness->worstContactError, Tolerance);
}

// Looks, just before each Bullet step, at where the step has put a kinematic body carried by a
// dynamic one, against where the carrier's pose after the last step puts it. No game code runs here.
class CarriedWatcher : public platform::PhysicsStepObserver {
public:
    const RigidBody* carrier = nullptr;
    const RigidBody* carried = nullptr;
    Vec3 offset{0.0f};        // the carried object in the carrier's frame, world units
    float worstError = 0.0f;  // world units
    int steps = 0;

    void BeforeBulletStep(btDiscreteDynamicsWorld&, const platform::BulletStep&) override {
        ++steps;
        const Vec3 expected = carrier->Position() + carrier->Rotation() * offset;
        worstError = std::max(worstError, glm::length(carried->Position() - expected));
    }
    void AfterBulletStep(btDiscreteDynamicsWorld&, const platform::BulletStep&) override {}
};

// A small kinematic body stuck a unit out from a ball spinning about the vertical as it falls (a
// projectile stuck in a ragdoll bone) moves with it at every step of a frame, not at its first alone.
TEST(PoseBetweenStepsCarried, AKinematicBodyUnderAMovingOneIsPlacedAtEveryStep) {
    PhysicsScene scene(SlowStep);
    scene.engine->GetTime().SetTimeScale(SlowScale);
    scene.StaticBox("Floor", {0.0f, 0.0f, 0.0f}, {10.0f, 1.0f, 10.0f});
    RigidBody& ball = scene.Ball("Ball", {0.0f, 1.05f, 0.0f}, 0.25f);
    ball.SetAngularVelocity({0.0f, 6.0f, 0.0f});
    SceneObject& dart = scene.At("Dart", {0.0f, 0.0f, 0.0f}, &ball.Object());
    dart.GetTransform().SetLocalPosition({2.0f, 0.0f, 0.0f});  // the ball's object has scale 0.5
    dart.GetTransform().SetLocalScale(Vec3(0.2f));
    auto& stuck = dart.AddComponent<RigidBody>();
    stuck.SetKinematic(true);
    dart.AddComponent<platform::SphereCollider>();
    CarriedWatcher watcher;
    watcher.carrier = &ball;
    watcher.carried = &stuck;
    watcher.offset = {1.0f, 0.0f, 0.0f};
    scene.World().ObserveSteps(&watcher);

    scene.Frames(30, FrameSeconds);
    scene.World().ObserveSteps(nullptr);

    ASSERT_GT(watcher.steps, 150) << "not several steps a frame";
    EXPECT_LT(watcher.worstError, Tolerance);
}

}  // namespace
