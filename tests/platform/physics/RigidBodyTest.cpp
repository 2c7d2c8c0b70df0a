#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PhysicsTestKit.h"
#include "support/CaseName.h"
#include "support/VectorExpectations.h"

namespace {

using testing_support::ExpectNear;

using physics_testing::PhysicsScene;
using platform::ForceMode;
using platform::RigidBody;
using platform::SceneObject;
using platform::Vec3;

// A free ball of mass 2 and radius 0.5 (inertia 0.4 · m · r² = 0.2), without gravity or drag.
RigidBody& FreeBall(PhysicsScene& scene, Vec3 position = Vec3(0.0f)) {
    RigidBody& ball = scene.Ball("Ball", position, 0.5f, 2.0f);
    ball.SetUseGravity(false);
    ball.SetDrag(0.0f);
    ball.SetAngularDrag(0.0f);
    return ball;
}

struct ForceCase {
    const char* name;
    ForceMode mode;
    float atOnce;      // change of speed before the next step
    float afterAStep;  // after one step of 0.02 s
};

class PushOfTen : public ::testing::TestWithParam<ForceCase> {};

TEST_P(PushOfTen, ChangesTheVelocityAsItsModeSays) {
    PhysicsScene scene;
    RigidBody& ball = FreeBall(scene);
    ball.AddForce({10.0f, 0.0f, 0.0f}, GetParam().mode);
    EXPECT_NEAR(ball.Velocity().x, GetParam().atOnce, 1e-5f);
    scene.Steps(1);
    ExpectNear(ball.Velocity(), {GetParam().afterAStep, 0.0f, 0.0f}, 1e-5f);
    scene.Steps(1);
    EXPECT_NEAR(ball.Velocity().x, GetParam().afterAStep, 1e-5f) << "a force acts over one step only";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PushOfTen,
    ::testing::Values(ForceCase{"Force", ForceMode::Force, 0.0f, 10.0f / 2.0f * 0.02f},
                      ForceCase{"Acceleration", ForceMode::Acceleration, 0.0f, 10.0f * 0.02f},
                      ForceCase{"Impulse", ForceMode::Impulse, 10.0f / 2.0f, 10.0f / 2.0f},
                      ForceCase{"VelocityChange", ForceMode::VelocityChange, 10.0f, 10.0f}),
    testing_support::CaseName());

class TwistOfOne : public ::testing::TestWithParam<ForceCase> {};

TEST_P(TwistOfOne, ChangesTheSpinAsItsModeSays) {
    PhysicsScene scene;
    RigidBody& ball = FreeBall(scene);
    ball.AddTorque({0.0f, 1.0f, 0.0f}, GetParam().mode);
    EXPECT_NEAR(ball.AngularVelocity().y, GetParam().atOnce, 1e-4f);
    scene.Steps(1);
    ExpectNear(ball.AngularVelocity(), {0.0f, GetParam().afterAStep, 0.0f}, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, TwistOfOne,
    ::testing::Values(ForceCase{"Force", ForceMode::Force, 0.0f, 1.0f / 0.2f * 0.02f},
                      ForceCase{"Acceleration", ForceMode::Acceleration, 0.0f, 1.0f * 0.02f},
                      ForceCase{"Impulse", ForceMode::Impulse, 1.0f / 0.2f, 1.0f / 0.2f},
                      ForceCase{"VelocityChange", ForceMode::VelocityChange, 1.0f, 1.0f}),
    testing_support::CaseName());

TEST(RigidBodyForces, AForceOffTheCentreAlsoTurnsTheBody) {
    PhysicsScene scene;
    RigidBody& ball = FreeBall(scene);
    // An impulse of 1 along x at the top of the ball: Δv = 1 / 2, Δω = (r × J) / I = -0.5 / 0.2 about z.
    ball.AddForceAtPosition({1.0f, 0.0f, 0.0f}, {0.0f, 0.5f, 0.0f}, ForceMode::Impulse);
    ExpectNear(ball.Velocity(), {0.5f, 0.0f, 0.0f}, 1e-5f);
    ExpectNear(ball.AngularVelocity(), {0.0f, 0.0f, -2.5f}, 1e-4f);
}

struct BlastCase {
    const char* name;
    Vec3 ballAt;
    float radius;
    float upwardsModifier;
    Vec3 expectedVelocity;  // of a unit-mass ball of radius 0.5 after a blast of strength 10 at the origin
};

class Blast : public ::testing::TestWithParam<BlastCase> {};

TEST_P(Blast, PushesWhatIsWithinItsRadiusAwayFromItsCentre) {
    const BlastCase& blast = GetParam();
    PhysicsScene scene;
    RigidBody& ball = scene.Ball("Ball", blast.ballAt);
    ball.SetUseGravity(false);
    ball.AddExplosionForce(10.0f, Vec3(0.0f), blast.radius, blast.upwardsModifier, ForceMode::Impulse);
    ExpectNear(ball.Velocity(), blast.expectedVelocity, 1e-4f);
}

// The ball's nearest point lies 0.5 closer to the centre than the ball's own centre.
const Vec3 LiftedPush = glm::normalize(Vec3(1.5f, 1.0f, 0.0f)) * 7.0f;

INSTANTIATE_TEST_SUITE_P(
    Distances, Blast,
    ::testing::Values(BlastCase{"Near", {2.0f, 0.0f, 0.0f}, 5.0f, 0.0f, {7.0f, 0.0f, 0.0f}},
                      BlastCase{"Far", {0.0f, 0.0f, 4.0f}, 5.0f, 0.0f, {0.0f, 0.0f, 3.0f}},
                      BlastCase{"JustOutside", {0.0f, 0.0f, 5.51f}, 5.0f, 0.0f, {0.0f, 0.0f, 0.0f}},
                      BlastCase{"Below", {0.0f, -3.0f, 0.0f}, 5.0f, 0.0f, {0.0f, -5.0f, 0.0f}},
                      BlastCase{"Lifted", {2.0f, 0.0f, 0.0f}, 5.0f, 1.0f, LiftedPush},
                      BlastCase{"NoRadiusReachesAll", {0.0f, 0.0f, 50.0f}, 0.0f, 0.0f, {0.0f, 0.0f, 10.0f}}),
    testing_support::CaseName());

TEST(RigidBodyForces, ABlastLeavesABodyOutsideItsRadiusAsleepAndUntouched) {
    PhysicsScene scene;
    scene.StaticBox("Floor", {0.0f, -0.5f, 0.0f}, {40.0f, 1.0f, 40.0f});
    RigidBody& near = scene.Ball("Near", {2.0f, 0.5f, 0.0f});
    RigidBody& far = scene.Ball("Far", {9.0f, 0.5f, 0.0f});
    scene.Steps(200);
    ASSERT_TRUE(far.IsSleeping());
    const Vec3 farAt = far.Position();
    for (RigidBody* body : {&near, &far}) {
        body->AddExplosionForce(10.0f, Vec3(0.0f), 5.0f, 1.0f, ForceMode::Impulse);
    }
    scene.Steps(10);
    EXPECT_GT(near.Position().x, 2.5f);
    EXPECT_GT(near.Position().y, 0.6f) << "the upward modifier lifts it";
    EXPECT_TRUE(far.IsSleeping());
    EXPECT_EQ(far.Position(), farAt);
}

struct SpinCase {
    const char* name;
    float cap;
    float expected;
};

class SpinCap : public ::testing::TestWithParam<SpinCase> {};

TEST_P(SpinCap, HoldsAfterEveryStep) {
    PhysicsScene scene;
    RigidBody& ball = FreeBall(scene);
    ball.SetMaxAngularVelocity(GetParam().cap);
    ball.AddTorque({0.0f, 0.0f, 100.0f}, ForceMode::VelocityChange);
    for (int i = 0; i < 3; ++i) {
        scene.Steps(1);
        EXPECT_NEAR(glm::length(ball.AngularVelocity()), GetParam().expected, 1e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Caps, SpinCap,
                         ::testing::Values(SpinCase{"Seven", 7.0f, 7.0f}, SpinCase{"Fifty", 50.0f, 50.0f},
                                           SpinCase{"NoneBelowTheSpin", std::numeric_limits<float>::max(),
                                                    100.0f}),
                         testing_support::CaseName());

TEST(RigidBodyMotion, DragDecaysTheSpeedExponentially) {
    PhysicsScene scene;
    RigidBody& ball = FreeBall(scene);
    ball.SetDrag(1.0f);
    ball.SetVelocity({10.0f, 0.0f, 0.0f});
    scene.Steps(50);
    EXPECT_NEAR(ball.Velocity().x, 10.0f * std::exp(-1.0f), 0.01f);
}

TEST(RigidBodyMotion, GravityComesFromTheWorldAndCanBeSwitchedOff) {
    PhysicsScene scene;
    RigidBody& falling = scene.Ball("Falling", {0.0f, 0.0f, 0.0f});
    RigidBody& floating = scene.Ball("Floating", {5.0f, 0.0f, 0.0f});
    floating.SetUseGravity(false);
    scene.World().SetGravity({0.0f, -2.0f, 0.0f});
    scene.Steps(50);
    EXPECT_NEAR(falling.Velocity().y, -2.0f, 1e-4f);
    EXPECT_EQ(floating.Velocity(), Vec3(0.0f));
    EXPECT_EQ(scene.World().Gravity(), Vec3(0.0f, -2.0f, 0.0f));
}

TEST(RigidBodyMotion, ABallDroppedOnABoxComesToRestOnIt) {
    PhysicsScene scene;
    scene.StaticBox("Box", {0.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 2.0f});
    RigidBody& ball = scene.Ball("Ball", {0.3f, 3.0f, -0.2f}, 0.25f);
    scene.Steps(200);
    EXPECT_TRUE(ball.IsSleeping());
    EXPECT_NEAR(ball.Position().y, 0.75f, 0.005f);
    EXPECT_NEAR(ball.GetTransform().Position().y, 0.75f, 0.005f);
    EXPECT_NEAR(ball.Position().x, 0.3f, 1e-3f);
    EXPECT_NEAR(glm::length(ball.Velocity()), 0.0f, 1e-3f);
}

class Waker : public ::testing::TestWithParam<const char*> {};

// A ball asleep on a box wakes when it is pushed, or when another ball lands on it.
TEST_P(Waker, WakesASleepingBody) {
    PhysicsScene scene;
    scene.StaticBox("Box", {0.0f, 0.0f, 0.0f}, {10.0f, 1.0f, 10.0f});
    RigidBody& ball = scene.Ball("Ball", {0.0f, 1.0f, 0.0f});
    scene.Steps(150);
    ASSERT_TRUE(ball.IsSleeping());
    const std::string how = GetParam();
    if (how == "push") {
        ball.AddForce({3.0f, 0.0f, 0.0f}, ForceMode::VelocityChange);
    } else {
        scene.Ball("Dropped", {0.3f, 3.0f, 0.0f});
    }
    bool woke = false;
    for (int i = 0; i < 60; ++i) {
        scene.Steps(1);
        woke = woke || !ball.IsSleeping();
    }
    EXPECT_TRUE(woke);
    EXPECT_GT(std::abs(ball.Position().x), 0.05f) << "and moves";
}

INSTANTIATE_TEST_SUITE_P(Ways, Waker, ::testing::Values("push", "touch"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// The time scales the game runs at: full speed, slow motion and the defeat freeze's lowest, with the
// fixed steps it takes at each, the real seconds a still body rests before it sleeps (half a
// second, or a fifth of a simulated second where that is longer) and the real seconds a body must
// stay still for its island's rest to stand for its own (a fifth of a second, or 0.12 simulated
// seconds where that is longer).
struct ClockCase {
    const char* name;
    float timeScale;
    float step;               // seconds of simulated time
    float restBeforeSleep;    // real seconds
    float settleBeforeSleep;  // real seconds
};

const ClockCase ClockCases[] = {
    {"FullSpeed", 1.0f, 0.02f, 0.5f, 0.2f},
    {"SlowMotion", 0.2f, 0.0005f, 1.0f, 0.6f},
    {"Frozen", 0.1f, 0.0005f, 2.0f, 1.2f},
};

// A scene of one ball on a wide box, stepping at the case's time scale.
class SleepClock : public ::testing::TestWithParam<ClockCase> {
protected:
    SleepClock() : scene(GetParam().step) {
        scene.engine->GetTime().SetTimeScale(GetParam().timeScale);
        scene.StaticBox("Box", {0.0f, 0.0f, 0.0f}, {10.0f, 1.0f, 10.0f});
    }

    // Frames of one step each for `seconds` of real time.
    void RunFor(float seconds) { scene.ScaledSteps(StepsIn(seconds)); }
    int StepsIn(float seconds) const {
        return static_cast<int>(std::lround(seconds * GetParam().timeScale / GetParam().step));
    }

    // Three balls side by side, touching, rest on the box: one island. Late in their rest the first
    // `twitched` of them move for one step, as a dead ragdoll's limb twitches past the thresholds,
    // and their own rest starts again. Returns the real seconds from the twitch until all three
    // sleep, or `limit` if they are still awake then.
    float SecondsToSleepAfterATwitch(std::size_t twitched, float limit) {
        std::vector<RigidBody*> balls;
        for (int i = 0; i < 3; ++i) {
            const Vec3 position(0.5f * static_cast<float>(i), 0.75f, 0.0f);
            balls.push_back(&scene.Ball("Ball" + std::to_string(i), position, 0.25f));
        }
        RunFor(0.8f * GetParam().restBeforeSleep);
        for (std::size_t i = 0; i < twitched; ++i) {
            balls[i]->SetVelocity({0.0f, 0.0f, 0.6f});
        }
        scene.ScaledSteps(1);
        for (std::size_t i = 0; i < twitched; ++i) {
            balls[i]->SetVelocity({0.0f, 0.0f, 0.0f});
            balls[i]->SetAngularVelocity({0.0f, 0.0f, 0.0f});
        }
        const float frame = GetParam().step / GetParam().timeScale;  // real seconds a step stands for
        for (int frames = 1; static_cast<float>(frames) * frame < limit; ++frames) {
            scene.ScaledSteps(1);
            const bool asleep =
                std::all_of(balls.begin(), balls.end(), [](const RigidBody* ball) { return ball->IsSleeping(); });
            if (asleep) {
                return static_cast<float>(frames) * frame;
            }
        }
        return limit;
    }

    PhysicsScene scene;
};

// A resting body falls asleep after its rest, counted in real time: slow motion does not keep still
// bodies (dead ragdolls, planks) simulated five or ten times longer than the simulated rest needs.
TEST_P(SleepClock, ARestingBallFallsAsleepAfterItsRest) {
    RigidBody& ball = scene.Ball("Ball", {0.0f, 0.75f, 0.0f}, 0.25f);
    RunFor(0.8f * GetParam().restBeforeSleep);
    EXPECT_FALSE(ball.IsSleeping()) << "too soon";
    RunFor(0.4f * GetParam().restBeforeSleep);
    EXPECT_TRUE(ball.IsSleeping());
    EXPECT_NEAR(ball.Position().y, 0.75f, 0.01f);
}

// The top of a throw is slow, but not for long enough: the ball comes back down at every time scale.
TEST_P(SleepClock, AThrownBallDoesNotFallAsleepAtTheTopOfItsFlight) {
    RigidBody& ball = scene.Ball("Ball", {0.0f, 3.0f, 0.0f}, 0.25f);
    ball.SetVelocity({0.0f, 4.0f, 0.0f});
    const int steps = static_cast<int>(std::lround(1.2f / GetParam().step));  // simulated seconds
    bool slept = false;
    for (int i = 0; i < steps; ++i) {
        scene.ScaledSteps(1);
        slept = slept || ball.IsSleeping();
    }
    EXPECT_FALSE(slept);
    EXPECT_LT(ball.Position().y, 1.5f) << "it fell past where it was thrown from";
}

// Asleep, a ball wakes when pushed or when another ball lands on it, at every time scale.
TEST_P(SleepClock, ASleepingBallWakesWhenPushedOrHit) {
    RigidBody& pushed = scene.Ball("Pushed", {-3.0f, 1.0f, 0.0f});
    RigidBody& hit = scene.Ball("Hit", {3.0f, 1.0f, 0.0f});
    RunFor(3.0f);
    ASSERT_TRUE(pushed.IsSleeping());
    ASSERT_TRUE(hit.IsSleeping());
    pushed.AddForce({3.0f, 0.0f, 0.0f}, ForceMode::VelocityChange);
    scene.Ball("Dropped", {3.3f, 3.0f, 0.0f});
    const int steps = static_cast<int>(std::lround(1.0f / GetParam().step));  // one simulated second
    bool pushedWoke = false;
    bool hitWoke = false;
    for (int i = 0; i < steps; ++i) {
        scene.ScaledSteps(1);
        pushedWoke = pushedWoke || !pushed.IsSleeping();
        hitWoke = hitWoke || !hit.IsSleeping();
    }
    EXPECT_TRUE(pushedWoke);
    EXPECT_TRUE(hitWoke);
    EXPECT_GT(pushed.Position().x, -2.5f) << "and moves";
    EXPECT_GT(std::abs(hit.Position().x - 3.0f), 0.05f) << "and moves";
}

// Two of the three balls have rested their whole rest: the third, still again since its twitch,
// needs only the settling time before the island sleeps, not a whole rest of its own.
TEST_P(SleepClock, AnIslandMostlyAtRestSleepsOnceItsTwitchedBodySettles) {
    const ClockCase& clock = GetParam();
    const float seconds = SecondsToSleepAfterATwitch(1, 2.0f * clock.restBeforeSleep);
    EXPECT_GT(seconds, 0.9f * clock.settleBeforeSleep) << "a body just still again is not settled";
    EXPECT_LT(seconds, clock.settleBeforeSleep + 0.25f * (clock.restBeforeSleep - clock.settleBeforeSleep));
}

// With two of the three twitched, most of the island has not rested: it waits for their own rest.
TEST_P(SleepClock, AnIslandMostlyAwakeWaitsForItsBodiesOwnRest) {
    const ClockCase& clock = GetParam();
    const float seconds = SecondsToSleepAfterATwitch(2, 2.0f * clock.restBeforeSleep);
    EXPECT_GT(seconds, 0.95f * clock.restBeforeSleep);
    EXPECT_LT(seconds, 1.25f * clock.restBeforeSleep) << "and then sleeps";
}

INSTANTIATE_TEST_SUITE_P(Scales, SleepClock, ::testing::ValuesIn(ClockCases), testing_support::CaseName{});

// A body spinning in place is still when no corner of its bounds moves faster than a resting centre
// may (half a unit a second; a ball of radius r reaches r·√3): a small ball's slow turn lets it
// sleep, a large ball at the same spin, or the small one at a faster spin, stays awake.
struct SpinInPlaceCase {
    const char* name;
    float radius;  // world units
    float spin;    // radians per second
    bool sleeps;
};

class SpinInPlace : public ::testing::TestWithParam<SpinInPlaceCase> {};

TEST_P(SpinInPlace, SleepsOnlyWhenItsRimMovesSlowly) {
    PhysicsScene scene;
    RigidBody& ball = scene.Ball("Ball", Vec3(0.0f), GetParam().radius);
    ball.SetUseGravity(false);
    ball.SetAngularDrag(0.0f);
    ball.SetAngularVelocity({0.0f, GetParam().spin, 0.0f});
    scene.Steps(60);  // 1.2 s
    EXPECT_EQ(ball.IsSleeping(), GetParam().sleeps);
    EXPECT_NEAR(glm::length(ball.AngularVelocity()), GetParam().sleeps ? 0.0f : GetParam().spin, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Spins, SpinInPlace,
                         ::testing::Values(SpinInPlaceCase{"SmallAndSlow", 0.25f, 1.0f, true},
                                           SpinInPlaceCase{"LargeRim", 1.0f, 1.0f, false},
                                           SpinInPlaceCase{"SmallAndFast", 0.25f, 1.5f, false}),
                         testing_support::CaseName());

// Raises the platform it sits on by one unit per second, through its transform.
class Lift : public platform::Behaviour {
public:
    void OnPhysicsStep() override { GetTransform().Translate({0.0f, GetTime().DeltaTime(), 0.0f}); }
};

// A kinematic box platform, 4 units wide, its top face at y = 0.5.
RigidBody& KinematicPlatform(PhysicsScene& scene) {
    SceneObject& platform = scene.At("Platform", {0.0f, 0.0f, 0.0f});
    platform.GetTransform().SetLocalScale({4.0f, 1.0f, 4.0f});
    RigidBody& lift = platform.AddComponent<RigidBody>();
    lift.SetKinematic(true);
    platform.AddComponent<platform::BoxCollider>();
    return lift;
}

TEST(KinematicBody, FollowsItsTransformAndCarriesWhatRestsOnIt) {
    PhysicsScene scene;
    RigidBody& lift = KinematicPlatform(scene);
    SceneObject& platform = lift.Object();
    RigidBody& ball = scene.Ball("Ball", {0.0f, 1.0f, 0.0f});
    scene.Steps(25);
    platform.AddComponent<Lift>();
    scene.Steps(50);
    EXPECT_NEAR(lift.Position().y, 1.0f, 1e-4f);
    EXPECT_NEAR(lift.Velocity().y, 1.0f, 1e-3f);
    EXPECT_NEAR(ball.Position().y, 2.0f, 0.02f);
    EXPECT_EQ(lift.Object().GetTransform().Position().y, lift.Position().y)
        << "the transform is never written";
}

// A still kinematic platform rests like a static one: the ball on it falls asleep. Lifted, the
// platform wakes the ball, pushes it up at its own speed and carries it.
TEST(KinematicBody, LetsWhatRestsOnItSleepWhileStillAndWakesItWhenMoved) {
    PhysicsScene scene;
    RigidBody& lift = KinematicPlatform(scene);
    SceneObject& platform = lift.Object();
    RigidBody& ball = scene.Ball("Ball", {0.0f, 1.0f, 0.0f});
    scene.Steps(150);
    ASSERT_TRUE(ball.IsSleeping());
    EXPECT_NEAR(ball.Position().y, 1.0f, 0.02f);
    platform.AddComponent<Lift>();
    scene.Steps(5);
    EXPECT_FALSE(ball.IsSleeping());
    EXPECT_NEAR(lift.Velocity().y, 1.0f, 1e-3f);
    scene.Steps(45);
    EXPECT_NEAR(ball.Position().y, 2.0f, 0.02f);
}

// A rig scaled alike on every axis, or stretched (no single pose then describes a turned child).
std::string RigScaleName(const ::testing::TestParamInfo<Vec3>& info) {
    const Vec3 scale = info.param;
    return scale.x == scale.y && scale.y == scale.z ? "Uniform" : "Stretched";
}

class KinematicUnderARig : public ::testing::TestWithParam<Vec3> {};

// A turned bone under a turned rig of the given scale, with a bone below it: each body stands where
// its transform is, a stretched rig (whose turns and scales make no single pose) included.
TEST_P(KinematicUnderARig, FollowsItsTransformThroughBonesAbove) {
    PhysicsScene scene;
    SceneObject& rig = scene.At("Rig", {1.0f, 2.0f, 3.0f});
    rig.GetTransform().SetLocalEulerAngles({10.0f, 30.0f, 90.0f});
    rig.GetTransform().SetLocalScale(GetParam());
    SceneObject& upper = scene.At("Upper", Vec3(0.0f), &rig);
    upper.GetTransform().SetLocalPosition({0.5f, 1.0f, 0.0f});
    upper.GetTransform().SetLocalEulerAngles({0.0f, 45.0f, 30.0f});
    SceneObject& lower = scene.At("Lower", Vec3(0.0f), &upper);
    lower.GetTransform().SetLocalPosition({1.0f, 2.0f, 3.0f});
    std::vector<RigidBody*> bones;
    for (SceneObject* bone : {&upper, &lower}) {
        bones.push_back(&bone->AddComponent<RigidBody>());
        bones.back()->SetKinematic(true);
        bone->AddComponent<platform::SphereCollider>();
    }
    for (int i = 0; i < 3; ++i) {
        upper.GetTransform().Rotate({0.0f, 10.0f, 0.0f});
        scene.Steps(1);
        for (RigidBody* bone : bones) {
            EXPECT_NEAR(glm::length(bone->Position() - bone->GetTransform().Position()), 0.0f, 1e-4f)
                << bone->Object().Name();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, KinematicUnderARig, ::testing::Values(Vec3(0.5f), Vec3(0.5f, 1.0f, 2.0f)),
                         RigScaleName);

TEST(KinematicBody, PutUnderAnotherParentItFollowsItsNewPlace) {
    PhysicsScene scene;
    std::vector<RigidBody*> holders;
    for (const float x : {0.0f, 5.0f}) {
        SceneObject& holder = scene.At(x == 0.0f ? "First" : "Second", {x, 0.0f, 0.0f});
        holders.push_back(&holder.AddComponent<RigidBody>());
        holders.back()->SetKinematic(true);
        holder.AddComponent<platform::BoxCollider>();
    }
    SceneObject& held = scene.At("Held", {0.0f, 2.0f, 0.0f}, &holders[0]->Object());
    RigidBody& body = held.AddComponent<RigidBody>();
    body.SetKinematic(true);
    held.AddComponent<platform::SphereCollider>();
    scene.Steps(3);
    // Same local values under a parent that stands elsewhere: the world pose moves with it.
    held.GetTransform().SetParent(&holders[1]->GetTransform(), false);
    scene.Steps(1);
    ExpectNear(body.Position(), {5.0f, 2.0f, 0.0f}, 1e-5f);
}

// A kinematic body held by a falling one, as a weapon by a hand gone limp: its world pose changes
// only through its parent's, which the world writes after each step. Like any kinematic body it
// takes at a step the pose its transform had when the step began.
TEST(KinematicBody, HeldByAFallingBodyItIsCarriedAlong) {
    PhysicsScene scene;
    RigidBody& hand = scene.Ball("Hand", {0.0f, 5.0f, 0.0f});
    SceneObject& held = scene.At("Held", {2.0f, 5.0f, 0.0f}, &hand.Object());
    RigidBody& weapon = held.AddComponent<RigidBody>();
    weapon.SetKinematic(true);
    held.AddComponent<platform::SphereCollider>();
    for (int i = 0; i < 20; ++i) {
        const Vec3 atStepStart = held.GetTransform().Position();
        scene.Steps(1);
        EXPECT_NEAR(glm::length(weapon.Position() - atStepStart), 0.0f, 1e-4f) << i;
    }
    EXPECT_LT(held.GetTransform().Position().y, 4.9f) << "the hand fell";
}

struct StillChange {
    const char* name;
    // Changes the scene around a kinematic ball "Ball" of radius 0.5 at (0, 0, 0) under a rig "Rig",
    // with a second rig "Other" at (0, 0, 10); returns where the ball should then stand.
    Vec3 (*apply)(SceneObject& rig, SceneObject& other, SceneObject& ball);
    int layer;  // the ball's layer afterwards
};

class AfterStandingStill : public ::testing::TestWithParam<StillChange> {};

// Steps in which nothing moves leave the world as it is; the first change after them, of whatever
// kind, is taken at the next step.
TEST_P(AfterStandingStill, AKinematicBodyTakesTheNextChange) {
    PhysicsScene scene;
    SceneObject& rig = scene.At("Rig", Vec3(0.0f));
    SceneObject& other = scene.At("Other", {0.0f, 0.0f, 10.0f});
    SceneObject& ball = scene.At("Ball", Vec3(0.0f), &rig);
    RigidBody& body = ball.AddComponent<RigidBody>();
    body.SetKinematic(true);
    ball.AddComponent<platform::SphereCollider>();
    scene.Steps(10);
    const Vec3 expected = GetParam().apply(rig, other, ball);
    scene.Steps(1);
    ExpectNear(body.Position(), expected, 1e-5f);
    // A ray down the x axis from afar, on the ball's layer only: it meets the ball's surface.
    const float radius = 0.5f * ball.GetTransform().LossyScale().x;
    const Vec3 origin = expected + Vec3(-20.0f, 0.0f, 0.0f);
    platform::RaycastHit hit;
    ASSERT_TRUE(scene.World().Raycast(origin, {1.0f, 0.0f, 0.0f}, 40.0f,
                                      platform::LayerMask::Only(GetParam().layer), hit));
    EXPECT_NEAR(hit.distance, 20.0f - radius, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AfterStandingStill,
    ::testing::Values(
        StillChange{"OwnPosition",
                    [](SceneObject&, SceneObject&, SceneObject& ball) {
                        ball.GetTransform().SetLocalPosition({1.0f, 2.0f, 3.0f});
                        return Vec3(1.0f, 2.0f, 3.0f);
                    },
                    0},
        StillChange{"RigAbove",
                    [](SceneObject& rig, SceneObject&, SceneObject&) {
                        rig.GetTransform().SetPosition({0.0f, 4.0f, 0.0f});
                        return Vec3(0.0f, 4.0f, 0.0f);
                    },
                    0},
        StillChange{"NewParent",
                    [](SceneObject&, SceneObject& other, SceneObject& ball) {
                        ball.GetTransform().SetParent(&other.GetTransform(), false);
                        return Vec3(0.0f, 0.0f, 10.0f);
                    },
                    0},
        StillChange{"Scale",
                    [](SceneObject& rig, SceneObject&, SceneObject&) {
                        rig.GetTransform().SetLocalScale(Vec3(3.0f));
                        return Vec3(0.0f);
                    },
                    0},
        StillChange{"Layer",
                    [](SceneObject&, SceneObject&, SceneObject& ball) {
                        ball.SetLayer(6);
                        return Vec3(0.0f);
                    },
                    6}),
    testing_support::CaseName());

class UnderARig : public ::testing::TestWithParam<Vec3> {};

// Bones under a turned rig of the given scale: even a stretched rig, whose turns and scales do not
// compose into one pose, puts each body where its transform is.
TEST_P(UnderARig, ADynamicBodyWritesItsPoseThroughParentsThatAreBonesThemselves) {
    PhysicsScene scene;
    scene.StaticBox("Floor", {0.0f, -0.5f, 0.0f}, {20.0f, 1.0f, 20.0f});
    SceneObject& rig = scene.At("Rig", {0.0f, 3.0f, 0.0f});
    rig.GetTransform().SetLocalEulerAngles({0.0f, 30.0f, 90.0f});
    rig.GetTransform().SetLocalScale(GetParam());
    SceneObject& hips = scene.At("Hips", {0.0f, 3.0f, 0.0f}, &rig);
    SceneObject& thigh = scene.At("Thigh", {0.3f, 2.5f, 0.0f}, &hips);
    SceneObject& loose = scene.At("Loose", {3.0f, 4.0f, 0.0f});
    // Bodies joined child first: the world writes parents first all the same.
    std::vector<RigidBody*> bodies;
    for (SceneObject* bone : {&thigh, &hips, &loose}) {
        bodies.push_back(&bone->AddComponent<RigidBody>());
        bone->AddComponent<platform::SphereCollider>();
    }
    auto expectWritten = [&](int step) {
        for (RigidBody* body : bodies) {
            const Vec3 written = body->GetTransform().Position();
            EXPECT_NEAR(glm::length(written - body->Position()), 0.0f, 1e-4f)
                << body->Object().Name() << " " << step;
            EXPECT_NEAR(platform::math::Angle(body->GetTransform().Rotation(), body->Rotation()), 0.0f,
                        0.05f);
        }
    };
    for (int i = 0; i < 20; ++i) {
        scene.Steps(1);
        expectWritten(i);
    }
    // A free body put under a falling bone keeps falling on its own, written after its new parent.
    loose.GetTransform().SetParent(&thigh.GetTransform());
    for (int i = 20; i < 60; ++i) {
        scene.Steps(1);
        expectWritten(i);
    }
    EXPECT_LT(hips.GetTransform().Position().y, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Scales, UnderARig, ::testing::Values(Vec3(0.5f), Vec3(0.5f, 1.0f, 2.0f)),
                         RigScaleName);

TEST(DynamicBody, MovedByCodeItTeleportsAndKeepsItsVelocity) {
    PhysicsScene scene;
    RigidBody& ball = FreeBall(scene);
    ball.SetVelocity({1.0f, 0.0f, 0.0f});
    scene.Steps(5);
    ball.GetTransform().SetPosition({10.0f, 2.0f, 0.0f});
    scene.Steps(1);
    ExpectNear(ball.Position(), {10.0f + 0.02f, 2.0f, 0.0f}, 1e-5f);
    ExpectNear(ball.Velocity(), {1.0f, 0.0f, 0.0f}, 1e-6f);
}

TEST(DynamicBody, ItsColliderFollowsTheObjectsScale) {
    PhysicsScene scene;
    scene.StaticBox("Floor", {0.0f, -0.5f, 0.0f}, {20.0f, 1.0f, 20.0f});
    RigidBody& ball = scene.Ball("Ball", {0.0f, 0.5f, 0.0f});
    scene.Steps(50);
    ASSERT_NEAR(ball.Position().y, 0.5f, 0.01f);
    ball.GetTransform().SetLocalScale(Vec3(3.0f));  // radius 1.5: it rises out of the floor
    scene.Steps(100);
    EXPECT_NEAR(ball.Position().y, 1.5f, 0.02f);
}

}  // namespace
