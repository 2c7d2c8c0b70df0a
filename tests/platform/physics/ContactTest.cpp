/*
 * Drops, shoots and carries bodies through small physics scenes and checks which contact and
 * trigger callbacks go out, how often, in what order and with what data. A test builds its own
 * scene, hangs recorders on the objects of interest, runs a number of steps and then compares what
 * was recorded. Recorders that share one log show the order of delivery across objects, while a
 * recorder's own counters and last collision show what one side saw. Recorders have to be in place
 * before the stepping, because a begin is reported once per touch and would not come again. The
 * later tests let a handler change the world from inside a callback and check what follows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PhysicsTestKit.h"
#include "support/CaseName.h"

namespace {

using physics_testing::ContactRecorder;
using physics_testing::PhysicsScene;
using physics_testing::Thruster;
using platform::CollisionDetectionMode;
using platform::RigidBody;
using platform::SceneObject;
using platform::Vec3;

// The two radii add up to 0.13, the distance between the axes at which bullet and bone just touch.
// The side offsets of the shots, 0.12 for a graze and 0.14 for a miss, lie on either side of it,
// so changing a radius means choosing new offsets.
constexpr float BulletRadius = 0.05f;
constexpr float BoneRadius = 0.08f;

// Distance from a point to the vertical segment of a capsule standing at `base` with the given
// straight half length.
float DistanceToAxis(Vec3 point, Vec3 centre, float halfSegment) {
    // The segment reaches halfSegment up and down from its centre. Clamping the point's height to
    // it gives the nearest point on the axis: beside the straight part only the horizontal
    // distance counts, beyond an end the distance to that end.
    const Vec3 onAxis{centre.x, std::clamp(point.y, centre.y - halfSegment, centre.y + halfSegment),
                      centre.z};
    return glm::length(point - onAxis);
}

struct ShotCase {
    const char* name;
    float step;
    CollisionDetectionMode mode;
    float sideOffset;    // of the line of flight from the bone's axis
    bool boneKinematic;  // a bone of a living character, or a static post
    // Counts begins per side: 1 expects one log entry from the bone and one from the bullet, 0
    // expects an empty log.
    int expectedBegins;
};

class BulletAtBone : public ::testing::TestWithParam<ShotCase> {};

// A bullet pushed at 4,000 units/s² from two units away toward a thin bone, for a third of a second.
TEST_P(BulletAtBone, ReportsEachHitOnceAndNeverPassesThrough) {
    const ShotCase& shot = GetParam();
    PhysicsScene scene(shot.step);
    std::vector<std::string> log;
    const Vec3 boneCentre{0.0f, 0.0f, 2.0f};
    SceneObject& bone = scene.At("Bone", boneCentre);
    // Without a rigid body the bone's collider is static; with a kinematic one it belongs to a
    // body that forces do not move. The bullet has to be stopped by both kinds.
    if (shot.boneKinematic) {
        bone.AddComponent<RigidBody>().SetKinematic(true);
    }
    // This makes the capsule BoneRadius thick and 0.9 long to either side of its centre, round
    // ends included. The distance check below counts on these measures.
    bone.GetTransform().SetLocalScale({2.0f * BoneRadius, 0.9f, 2.0f * BoneRadius});
    bone.AddComponent<platform::CapsuleCollider>();
    bone.AddComponent<ContactRecorder>().log = &log;

    RigidBody& bullet = scene.Ball("Bullet", {shot.sideOffset, 0.0f, 0.0f}, BulletRadius, 0.01f);
    // Keeps the flight level at the height of the bone's centre, so a sideways change can only
    // come from the bone.
    bullet.SetUseGravity(false);
    bullet.SetDetectionMode(shot.mode);
    bullet.Object().AddComponent<ContactRecorder>().log = &log;
    auto& thruster = bullet.Object().AddComponent<Thruster>();
    thruster.body = &bullet;
    // With the speed updated before the position, a 0.02 s step adds 80 units/s, which puts a free
    // bullet at z = 1.6 after one step and at 4.8 after two. The bone, from 1.92 to 2.08, lies
    // wholly between two poses, so only a sweep can find it.
    thruster.acceleration = {0.0f, 0.0f, 4000.0f};

    // The round ends take one radius off each half: 0.9 - 0.08 leaves 0.82 of straight axis.
    const float halfSegment = 0.9f - BoneRadius;
    float nearest = 1e9f;
    // The bone is reached within the first few hundredths of a second. The rest of the run, 17
    // steps in all at 0.02 s, keeps the push going, so a second begin for the same touch would
    // show in the log.
    const int steps = static_cast<int>(0.34f / shot.step);
    for (int i = 0; i < steps; ++i) {
        scene.Steps(1);
        // Sees only the poses at the ends of steps. A bullet that jumps the bone within one step
        // leaves no small distance here, which is why passing through is judged by z instead.
        nearest = std::min(nearest, DistanceToAxis(bullet.Position(), boneCentre, halfSegment));
    }

    // The bone comes first because its collider joined the world first.
    const std::vector<std::string> hit{"Bone>Bullet:contact", "Bullet>Bone:contact"};
    EXPECT_EQ(log, shot.expectedBegins == 1 ? hit : std::vector<std::string>{});
    // The bound is 0.13 - 0.006 = 0.124. A grazing bullet, flying at an offset of 0.12, therefore
    // has to be pushed aside to get by, not merely reported.
    if (shot.mode == CollisionDetectionMode::ContinuousDynamic) {
        // At most a sliver inside the bone: the stop just past the surface that lets the contact act.
        EXPECT_GE(nearest, BoneRadius + BulletRadius - 0.006f);
        if (shot.expectedBegins == 0) {
            // At an offset of 0.14 the surfaces pass a hundredth apart. A sweep that widened the
            // shapes too much would report a hit or shift x.
            EXPECT_NEAR(bullet.Position().x, shot.sideOffset, 1e-5f) << "a near miss is not deflected";
        }
    } else {
        EXPECT_GT(bullet.Position().z, boneCentre.z + 1.0f) << "a discrete bullet this fast passes through";
    }
}

INSTANTIATE_TEST_SUITE_P(
    StepsAndLines, BulletAtBone,
    ::testing::Values(
        ShotCase{"PostStep20ms", 0.02f, CollisionDetectionMode::ContinuousDynamic, 0.0f, false, 1},
        ShotCase{"PostStep5ms", 0.005f, CollisionDetectionMode::ContinuousDynamic, 0.0f, false, 1},
        ShotCase{"PostStepHalfMs", 0.0005f, CollisionDetectionMode::ContinuousDynamic, 0.0f, false, 1},
        ShotCase{"BoneStep20ms", 0.02f, CollisionDetectionMode::ContinuousDynamic, 0.0f, true, 1},
        ShotCase{"BoneStep5ms", 0.005f, CollisionDetectionMode::ContinuousDynamic, 0.0f, true, 1},
        ShotCase{"BoneStepHalfMs", 0.0005f, CollisionDetectionMode::ContinuousDynamic, 0.0f, true, 1},
        ShotCase{"BoneGrazedStep20ms", 0.02f, CollisionDetectionMode::ContinuousDynamic, 0.12f, true, 1},
        ShotCase{"BoneGrazedStepHalfMs", 0.0005f, CollisionDetectionMode::ContinuousDynamic, 0.12f, true, 1},
        ShotCase{"BoneMissedStep20ms", 0.02f, CollisionDetectionMode::ContinuousDynamic, 0.14f, true, 0},
        ShotCase{"BoneMissedStep5ms", 0.005f, CollisionDetectionMode::ContinuousDynamic, 0.14f, true, 0},
        ShotCase{"BoneMissedStepHalfMs", 0.0005f, CollisionDetectionMode::ContinuousDynamic, 0.14f, true, 0},
        ShotCase{"BoneDiscreteStep20ms", 0.02f, CollisionDetectionMode::Discrete, 0.0f, true, 0}),
    testing_support::CaseName());

TEST(ContactBegin, BothSidesSeeTheOtherWithTheirOwnNormalAndRelativeVelocity) {
    PhysicsScene scene;
    platform::BoxCollider& floor = scene.StaticBox("Floor", {0.0f, 0.0f, 0.0f}, {4.0f, 1.0f, 4.0f});
    auto& floorRecorder = floor.Object().AddComponent<ContactRecorder>();
    RigidBody& ball = scene.Ball("Ball", {0.0f, 2.5f, 0.0f});
    auto& ballRecorder = ball.Object().AddComponent<ContactRecorder>();
    auto* ballCollider = ball.Object().GetComponent<platform::Collider>();
    // The fall takes about 0.55 s of these 1.2 s. Since exactly one contact is then required on
    // each side, the last collision recorded is the landing itself.
    scene.Steps(60);

    ASSERT_EQ(ballRecorder.contacts, 1);
    ASSERT_EQ(floorRecorder.contacts, 1);
    const platform::Collision& seenByBall = ballRecorder.last;
    const platform::Collision& seenByFloor = floorRecorder.last;
    EXPECT_EQ(seenByBall.collider, &floor);
    // The floor has a collider but no rigid body, so the ball is given a null body and must reach
    // the floor through the collider.
    EXPECT_EQ(seenByBall.rigidBody, nullptr);
    EXPECT_EQ(seenByFloor.collider, ballCollider);
    EXPECT_EQ(seenByFloor.rigidBody, &ball);
    // Dropped 1.5 units onto the floor: it meets it at about √(2 g h) ≈ 5.4 units per second.
    const float impact = std::sqrt(2.0f * 9.81f * 1.5f);
    // The velocity is the other side's relative to the receiver: the ball sees the floor come up
    // at +5.4, the floor sees the ball come down at -5.4. One step of gravity changes the speed by
    // about 0.2, which the tolerance covers.
    EXPECT_NEAR(seenByBall.relativeVelocity.y, impact, 0.25f);
    EXPECT_NEAR(seenByFloor.relativeVelocity.y, -impact, 0.25f);
    ASSERT_GE(seenByBall.contactCount, 1u);
    // The loop indexes both contact lists with one count, so differing counts have to end the test
    // here.
    ASSERT_EQ(seenByFloor.contactCount, seenByBall.contactCount);
    for (std::size_t i = 0; i < seenByBall.contactCount; ++i) {
        const platform::ContactPoint& ballPoint = seenByBall.contacts[i];
        const platform::ContactPoint& floorPoint = seenByFloor.contacts[i];
        // Normals point toward the receiver: up for the ball, down for the floor. Both sides list
        // the same points in the same order, with the two colliders swapped.
        EXPECT_NEAR(ballPoint.normal.y, 1.0f, 1e-4f);
        EXPECT_NEAR(floorPoint.normal.y, -1.0f, 1e-4f);
        EXPECT_NEAR(ballPoint.point.y, 0.5f, 0.05f);
        EXPECT_NEAR(glm::length(Vec3(ballPoint.point.x, 0.0f, ballPoint.point.z)), 0.0f, 1e-3f);
        EXPECT_EQ(ballPoint.thisCollider, ballCollider);
        EXPECT_EQ(ballPoint.otherCollider, &floor);
        EXPECT_EQ(floorPoint.thisCollider, &floor);
        EXPECT_EQ(floorPoint.otherCollider, ballCollider);
    }
}

TEST(ContactBegin, ComesOncePerTouchAndAgainAfterTheBodiesPart) {
    PhysicsScene scene;
    scene.StaticBox("Floor", {0.0f, 0.0f, 0.0f}, {4.0f, 1.0f, 4.0f});
    RigidBody& ball = scene.Ball("Ball", {0.0f, 1.5f, 0.0f});
    auto& recorder = ball.Object().AddComponent<ContactRecorder>();
    scene.Steps(250);  // five seconds: it lands, rests and falls asleep
    EXPECT_EQ(recorder.contacts, 1);
    EXPECT_TRUE(ball.IsSleeping());

    // The ball is asleep, so the move has to wake it; otherwise it would hang at 2.0 and no second
    // begin would come. From there it falls one unit, in about 0.45 s, back to its rest height of
    // 1.0.
    ball.GetTransform().SetPosition({0.0f, 2.0f, 0.0f});
    scene.Steps(60);
    EXPECT_EQ(recorder.contacts, 2);
    EXPECT_NEAR(ball.Position().y, 1.0f, 0.01f);
}

TEST(ContactBegin, AHopWithinTheContactMarginIsNoNewContact) {
    PhysicsScene scene;
    scene.StaticBox("Floor", {0.0f, 0.0f, 0.0f}, {4.0f, 1.0f, 4.0f});
    RigidBody& ball = scene.Ball("Ball", {0.0f, 1.0f, 0.0f});
    auto& recorder = ball.Object().AddComponent<ContactRecorder>();
    scene.Steps(20);
    ASSERT_EQ(recorder.contacts, 1);
    // Six millimetres up, within the centimetre Bullet keeps a pair of this size in touch: it drops
    // back without a second contact.
    ball.GetTransform().Translate({0.0f, 0.006f, 0.0f}, platform::Space::World);
    // Falling six millimetres takes about 0.035 s, two steps or so, which leaves plenty of steps
    // for an unwanted second begin to appear.
    scene.Steps(20);
    EXPECT_EQ(recorder.contacts, 1);
    EXPECT_NEAR(ball.Position().y, 1.0f, 0.002f);
}

// A side without a body is static, and its kinematic flag is then not read. A side is dynamic only
// with a body that is not kinematic.
struct QuietPair {
    const char* name;
    bool firstHasBody;
    bool firstKinematic;
    bool secondHasBody;
    bool secondKinematic;
    bool reported;
};

class OverlappingPair : public ::testing::TestWithParam<QuietPair> {};

// Two unit boxes that overlap from the start, without gravity.
TEST_P(OverlappingPair, ReportsOnlyWhenOneSideIsDynamic) {
    const QuietPair& pair = GetParam();
    PhysicsScene scene;
    int begins = 0;
    for (int i = 0; i < 2; ++i) {
        const bool hasBody = i == 0 ? pair.firstHasBody : pair.secondHasBody;
        SceneObject& object =
            scene.At(i == 0 ? "First" : "Second", {0.5f * static_cast<float>(i), 0.0f, 0.0f});
        if (hasBody) {
            auto& body = object.AddComponent<RigidBody>();
            body.SetUseGravity(false);
            body.SetKinematic(i == 0 ? pair.firstKinematic : pair.secondKinematic);
        }
        object.AddComponent<platform::BoxCollider>();
        object.AddComponent<ContactRecorder>();
    }
    scene.Steps(5);
    // Each root needs a recorder, since the component is used without a check. A reported pair
    // counts 2, one begin per side.
    for (SceneObject* root : scene.scene->Roots()) {
        begins += root->GetComponent<ContactRecorder>()->contacts;
    }
    EXPECT_EQ(begins, pair.reported ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, OverlappingPair,
                         ::testing::Values(QuietPair{"StaticStatic", false, false, false, false, false},
                                           QuietPair{"StaticKinematic", false, false, true, true, false},
                                           QuietPair{"KinematicKinematic", true, true, true, true, false},
                                           QuietPair{"StaticDynamic", false, false, true, false, true},
                                           QuietPair{"KinematicDynamic", true, true, true, false, true}),
                         testing_support::CaseName());

TEST(TriggerEnter, ComesOncePerPairToBothSidesAndNeverAsAContact) {
    PhysicsScene scene;
    std::vector<std::string> log;
    platform::BoxCollider& zone = scene.StaticBox("Zone", {0.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    zone.SetTrigger(true);
    zone.Object().AddComponent<ContactRecorder>().log = &log;
    RigidBody& ball = scene.Ball("Ball", {0.0f, 2.0f, 0.0f}, 0.25f);
    ball.Object().AddComponent<ContactRecorder>().log = &log;
    // In these two seconds a free ball drops nearly 20 units. The height check below would fail if
    // the zone held it up, even with the right log.
    scene.Steps(100);  // falls through the zone and on below it
    EXPECT_EQ(log, (std::vector<std::string>{"Zone>Ball:trigger", "Ball>Zone:trigger"}));
    EXPECT_LT(ball.Position().y, -3.0f);
}

struct CrossingCase {
    const char* name;
    CollisionDetectionMode mode;
    int entries;
};

class FastBodyThroughThinTrigger : public ::testing::TestWithParam<CrossingCase> {};

// At 300 units/s and 0.02 s steps a ball crosses a plate two hundredths thick between two poses.
TEST_P(FastBodyThroughThinTrigger, EntersItOnlyWhenSwept) {
    PhysicsScene scene;
    platform::BoxCollider& plate = scene.StaticBox("Plate", {0.0f, 0.0f, 3.0f}, {2.0f, 2.0f, 0.02f});
    plate.SetTrigger(true);
    auto& plateRecorder = plate.Object().AddComponent<ContactRecorder>();
    RigidBody& ball = scene.Ball("Ball", {0.0f, 0.0f, 0.0f}, 0.05f);
    ball.SetUseGravity(false);
    ball.SetDetectionMode(GetParam().mode);
    scene.Steps(1);
    // Each step covers 300 * 0.02 = 6 units, so the first takes the ball from z = 0 to 6, well
    // clear of the plate at 3 on both sides.
    ball.SetVelocity({0.0f, 0.0f, 300.0f});
    scene.Steps(5);
    EXPECT_EQ(plateRecorder.triggers, GetParam().entries);
    EXPECT_NEAR(ball.Velocity().z, 300.0f, 1e-3f) << "a trigger never slows what passes";
}

INSTANTIATE_TEST_SUITE_P(Modes, FastBodyThroughThinTrigger,
                         ::testing::Values(CrossingCase{"Swept", CollisionDetectionMode::ContinuousDynamic,
                                                        1},
                                           CrossingCase{"Discrete", CollisionDetectionMode::Discrete, 0}),
                         testing_support::CaseName());

TEST(Callbacks, ReachTheBodyObjectWhenTheColliderSitsOnAChild) {
    PhysicsScene scene;
    std::vector<std::string> log;
    scene.StaticBox("Floor", {0.0f, 0.0f, 0.0f}, {4.0f, 1.0f, 4.0f})
        .Object()
        .AddComponent<ContactRecorder>()
        .log = &log;
    SceneObject& crate = scene.At("Crate", {0.0f, 2.0f, 0.0f});
    RigidBody& body = crate.AddComponent<RigidBody>();
    crate.AddComponent<ContactRecorder>().log = &log;
    SceneObject& shell = scene.At("Shell", {0.0f, 2.0f, 0.0f}, &crate);
    shell.AddComponent<platform::BoxCollider>();
    shell.AddComponent<ContactRecorder>().log = &log;
    scene.Steps(60);
    // The floor is told of the shell, whose collider it touched, and gets one callback only. On
    // the other side the collider's own object hears first, then the object that holds the body.
    EXPECT_EQ(
        log, (std::vector<std::string>{"Floor>Shell:contact", "Shell>Floor:contact", "Crate>Floor:contact"}));
    EXPECT_EQ(scene.scene->Find("Floor")->GetComponent<ContactRecorder>()->last.rigidBody, &body);
    EXPECT_NEAR(crate.GetTransform().Position().y, 1.0f, 0.01f);
}

TEST(Callbacks, GoOutInTheOrderTheCollidersJoinedTheWorld) {
    auto run = [] {
        PhysicsScene scene;
        std::vector<std::string> log;
        // Joined in the order C, A, B, then the floor; all three land in the same step.
        for (const char* name : {"C", "A", "B"}) {
            // A, B and C stand at x = 0, 2 and 4. The joining order C, A, B matches neither names
            // nor positions, so sorting by either would fail the test.
            const float x = static_cast<float>(name[0] - 'A') * 2.0f;
            scene.Ball(name, {x, 1.6f, 0.0f}).Object().AddComponent<ContactRecorder>().log = &log;
        }
        scene.StaticBox("Floor", {2.0f, 0.0f, 0.0f}, {8.0f, 1.0f, 2.0f})
            .Object()
            .AddComponent<ContactRecorder>()
            .log = &log;
        scene.Steps(30);
        return log;
    };
    const std::vector<std::string> log = run();
    EXPECT_EQ(log, (std::vector<std::string>{"C>Floor:contact", "Floor>C:contact", "A>Floor:contact",
                                             "Floor>A:contact", "B>Floor:contact", "Floor>B:contact"}));
    // A second scene built from scratch must give the same log, so the order may not depend on
    // where objects happen to lie in memory.
    EXPECT_EQ(run(), log);
}

// Does something to the ball at its first contact begin.
class BallHandler : public platform::Behaviour {
public:
    enum class Action { Deactivate, MakeKinematic };
    Action action = Action::Deactivate;
    RigidBody* ball = nullptr;

    void OnContactBegin(const platform::Collision&) override {
        // Runs at every begin without a flag of its own; a repeat only asks for the state the ball
        // is already in.
        if (action == Action::Deactivate) {
            ball->Object().SetActive(false);
        } else {
            ball->SetKinematic(true);
        }
    }
};

struct ChangeCase {
    const char* name;
    BallHandler::Action action;
    std::vector<std::string> delivered;
};

class CallbackChangingTheWorld : public ::testing::TestWithParam<ChangeCase> {};

// A ball lands on the seam of two boxes: two pairs begin in one step. The first box's handler acts
// on the ball before the rest are delivered.
TEST_P(CallbackChangingTheWorld, KeepsTheCallbacksStillToCome) {
    PhysicsScene scene;
    std::vector<std::string> log;
    platform::BoxCollider& left = scene.StaticBox("Left", {-0.5f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    left.Object().AddComponent<ContactRecorder>().log = &log;
    scene.StaticBox("Right", {0.5f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f})
        .Object()
        .AddComponent<ContactRecorder>()
        .log = &log;
    RigidBody& ball = scene.Ball("Ball", {0.0f, 1.6f, 0.0f});
    ball.Object().AddComponent<ContactRecorder>().log = &log;
    auto& handler = left.Object().AddComponent<BallHandler>();
    handler.action = GetParam().action;
    handler.ball = &ball;
    scene.Steps(30);
    EXPECT_EQ(log, GetParam().delivered);
    platform::RaycastHit hit;
    // The ray runs down the seam from above the ball. The hit is read only if the ray struck
    // something, and if the ball has left the world, whatever box it strikes belongs to no body of
    // the ball's.
    const bool ballInWorld = scene.World().Raycast({0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 10.0f,
                                                   platform::LayerMask::All(), hit) &&
                             hit.collider->AttachedRigidBody() == &ball;
    EXPECT_EQ(ballInWorld, GetParam().action == BallHandler::Action::MakeKinematic);
}

// Deactivating the ball drops its own callback and the whole pair with Right. Making it kinematic
// drops nothing: the begins found in that step still go out, although a static and a kinematic
// body would start no contact by themselves.
INSTANTIATE_TEST_SUITE_P(
    Actions, CallbackChangingTheWorld,
    ::testing::Values(ChangeCase{"Deactivate", BallHandler::Action::Deactivate, {"Left>Ball:contact"}},
                      ChangeCase{"MakeKinematic",
                                 BallHandler::Action::MakeKinematic,
                                 {"Left>Ball:contact", "Ball>Left:contact", "Right>Ball:contact",
                                  "Ball>Right:contact"}}),
    testing_support::CaseName());

// A kinematic crate carried along x; at its first contact it lets go.
class Carrier : public platform::Behaviour {
public:
    RigidBody* body = nullptr;
    float speed = 2.0f;
    Vec3 releasedAt{0.0f};

    void OnPhysicsStep() override {
        if (body->IsKinematic()) {
            GetTransform().Translate({speed * GetTime().DeltaTime(), 0.0f, 0.0f}, platform::Space::World);
        }
    }
    void OnContactBegin(const platform::Collision&) override {
        // The guard keeps the pose of the first release; contacts after it must not overwrite
        // releasedAt, from which the test measures the fall.
        if (body->IsKinematic()) {
            releasedAt = GetTransform().Position();
            body->SetKinematic(false);
        }
    }
};

TEST(Callbacks, ABodyMadeDynamicInACallbackFallsFromWhereItWasWithItsSpeed) {
    PhysicsScene scene;
    SceneObject& crate = scene.At("Crate", {0.0f, 5.0f, 0.0f});
    RigidBody& body = crate.AddComponent<RigidBody>();
    body.SetKinematic(true);
    crate.AddComponent<platform::BoxCollider>();
    auto& carrier = crate.AddComponent<Carrier>();
    carrier.body = &body;
    // A light ball floating in the crate's way starts the contact.
    RigidBody& ball = scene.Ball("Ball", {1.0f, 5.0f, 0.0f}, 0.2f, 0.001f);
    ball.SetUseGravity(false);
    // Stops after the very step in which the callback let go, so the steps counted below all
    // belong to the free fall. The limit of 100 ends the loop if no contact comes.
    for (int i = 0; i < 100 && body.IsKinematic(); ++i) {
        scene.Steps(1);
    }
    ASSERT_FALSE(body.IsKinematic());
    const Vec3 start = carrier.releasedAt;
    // The crate's front face, 0.5 ahead of its centre, meets the ball's near side at 0.8 when the
    // crate is at about x = 0.3, after seven or eight steps of 0.04.
    ASSERT_GT(start.x, 0.2f) << "carried some way first";

    // From that pose, at the speed it was carried, it falls freely (the step integrates the speed
    // first: after k steps of h the drop is g·h²·k(k+1)/2).
    const int k = 20;
    scene.Steps(k);
    const float h = scene.Step();
    EXPECT_NEAR(body.Position().x, start.x + carrier.speed * h * static_cast<float>(k), 0.01f);
    // With k = 20 and h = 0.02 the drop is 0.824, where g·t²/2 would give 0.785. The gap is wider
    // than the tolerance, so the stepwise formula is needed.
    EXPECT_NEAR(body.Position().y, start.y - 9.81f * h * h * static_cast<float>(k * (k + 1)) * 0.5f, 0.01f);
    EXPECT_NEAR(body.Velocity().y, -9.81f * h * static_cast<float>(k), 0.01f);
}

}  // namespace
