/*
 * Checks that an observer registered with the physics world hears of each Bullet step just before
 * and just after it, and of none once null is registered instead. It samples the body's height on
 * both sides, so movement inside a step can be told from movement between steps. The world is
 * given the address of a local, so the observer has to outlive the steps it watches.
 */
#include <gtest/gtest.h>

#include <vector>

#include <btBulletDynamicsCommon.h>

#include "PhysicsTestKit.h"

namespace {

using physics_testing::PhysicsScene;
using platform::Vec3;

// Keeps, for every step it is told of, the step's length and the height of the world's only
// dynamic body as Bullet holds it before and after the step.
class HeightsObserver : public platform::PhysicsStepObserver {
public:
    std::vector<float> lengths;
    std::vector<float> before;
    std::vector<float> after;

    void BeforeBulletStep(btDiscreteDynamicsWorld& world, const platform::BulletStep& step) override {
        lengths.push_back(step.length);
        before.push_back(Height(world));
    }
    void AfterBulletStep(btDiscreteDynamicsWorld& world, const platform::BulletStep&) override {
        after.push_back(Height(world));
    }

private:
    static float Height(btDiscreteDynamicsWorld& world) {
        btAlignedObjectArray<btRigidBody*>& bodies = world.getNonStaticRigidBodies();
        // Any count other than one yields a height far from those used here, so the comparison
        // with 20 fails instead of an index running out of range.
        return bodies.size() == 1 ? bodies[0]->getWorldTransform().getOrigin().y() : -1000.0f;
    }
};

TEST(PhysicsStepObserver, IsToldOfEachStepAroundBulletsOwn) {
    PhysicsScene scene(0.01f);
    platform::RigidBody& ball = scene.Ball("Ball", {0.0f, 10.0f, 0.0f});
    // Taken before the observer is registered, so it must leave no entry: three lengths are
    // expected below, not four.
    scene.Steps(1);
    HeightsObserver observer;
    scene.World().ObserveSteps(&observer);
    ball.GetTransform().SetPosition({0.0f, 20.0f, 0.0f});
    scene.Steps(3);

    ASSERT_EQ(observer.lengths, (std::vector<float>{0.01f, 0.01f, 0.01f}));
    ASSERT_EQ(observer.after.size(), 3u);
    EXPECT_FLOAT_EQ(observer.before[0], 20.0f) << "the teleport reaches Bullet before its step";
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_LT(observer.after[i], observer.before[i]) << "the ball falls inside Bullet's step " << i;
    }
    // Nothing moves the ball between two steps, so one step starts at the height where the last
    // ended.
    EXPECT_FLOAT_EQ(observer.before[1], observer.after[0]);
}

TEST(PhysicsStepObserver, HearsNothingOnceTakenAway) {
    PhysicsScene scene;
    scene.Ball("Ball", {0.0f, 10.0f, 0.0f});
    HeightsObserver observer;
    scene.World().ObserveSteps(&observer);
    scene.Steps(2);
    scene.World().ObserveSteps(nullptr);
    scene.Steps(2);
    EXPECT_EQ(observer.lengths.size(), 2u);
    EXPECT_EQ(observer.after.size(), 2u);
}

}  // namespace
