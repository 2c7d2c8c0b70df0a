/*
 * Exercises what happens when bodies and colliders change while the world is running: solid to
 * trigger and back, dynamic to kinematic, discrete to continuous detection, and in or out of the
 * world. Each test builds a small scene, steps it, flips one property and steps again, then
 * compares positions, logged contacts or the world's own counts. The ownership tests follow one
 * rule: a collider belongs to the nearest live body on its object or above it, and counts as
 * static when there is none. Several checks come straight after a switch with no step between,
 * because the change has to show at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "PhysicsTestKit.h"

namespace {

using physics_testing::ContactRecorder;
using physics_testing::PhysicsScene;
using platform::RigidBody;
using platform::SceneObject;
using platform::Vec3;

// A ball resting on a floor, both recording into one log.
struct RestingBall {
    // Has to stay ahead of the two references, whose initialisers call it: members are initialised
    // in the order they are declared.
    PhysicsScene scene;
    std::vector<std::string> log;
    platform::BoxCollider& floor;
    RigidBody& ball;

    RestingBall()
        : floor(scene.StaticBox("Floor", {0.0f, 0.0f, 0.0f}, {4.0f, 1.0f, 4.0f})),
          ball(scene.Ball("Ball", {0.0f, 1.0f, 0.0f})) {
        // The floor's top is at 0.5 and the ball's radius is 0.5, so a ball centred at 1 starts
        // out just touching. With a recorder on either side, one touch writes two entries.
        floor.Object().AddComponent<ContactRecorder>().log = &log;
        ball.Object().AddComponent<ContactRecorder>().log = &log;
        scene.Steps(10);
    }
};

const std::vector<std::string> Landed{"Floor>Ball:contact", "Ball>Floor:contact"};

TEST(Switching, ASolidMadeATriggerLetsTheBallThroughAndReportsTheEntry) {
    RestingBall world;
    ASSERT_EQ(world.log, Landed);
    world.floor.SetTrigger(true);
    world.scene.Steps(30);
    EXPECT_EQ(world.log, (std::vector<std::string>{"Floor>Ball:contact", "Ball>Floor:contact",
                                                   "Floor>Ball:trigger", "Ball>Floor:trigger"}));
    // A ball still carried by the floor would stay near 1; below 0 its centre has passed the
    // middle of the box.
    EXPECT_LT(world.ball.Position().y, 0.0f);
}

TEST(Switching, ATriggerMadeSolidAroundABallBeginsAContactThatPushesItOut) {
    PhysicsScene scene;
    std::vector<std::string> log;
    platform::BoxCollider& zone = scene.StaticBox("Zone", {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    zone.SetTrigger(true);
    zone.Object().AddComponent<ContactRecorder>().log = &log;
    // The box reaches up to 0.5 and the ball down to 0.7 - 0.25 = 0.45, so they overlap by 0.05.
    // The ball is clear once its centre is at 0.75, which is why more than 0.74 is asked for at
    // the end.
    RigidBody& ball = scene.Ball("Ball", {0.0f, 0.7f, 0.0f}, 0.25f);
    // Without gravity only the contact can move the ball, so any rise comes from being pushed out.
    ball.SetUseGravity(false);
    scene.Steps(5);
    EXPECT_EQ(log, std::vector<std::string>{"Zone>Ball:trigger"});
    zone.SetTrigger(false);
    scene.Steps(30);
    EXPECT_EQ(log, (std::vector<std::string>{"Zone>Ball:trigger", "Zone>Ball:contact"}));
    EXPECT_GT(ball.Position().y, 0.74f) << "pushed out of the box";
}

TEST(Switching, ABodyMadeKinematicHoldsStillAndFallsOnAgainFromThereAtRest) {
    PhysicsScene scene;
    RigidBody& ball = scene.Ball("Ball", {0.0f, 10.0f, 0.0f});
    scene.Steps(10);
    ball.SetKinematic(true);
    scene.Steps(1);
    // Read after one kinematic step, so the ten that follow are compared with a position already
    // held in that state.
    const Vec3 held = ball.Position();
    scene.Steps(10);
    EXPECT_EQ(ball.Position(), held);
    EXPECT_EQ(ball.Velocity(), Vec3(0.0f));
    ball.SetKinematic(false);
    scene.Steps(1);
    // Speed is updated before position, so the first step from rest covers g * dt * dt, not half
    // of it: with a step of 0.02 that is a speed of 0.1962 and a drop of about 0.0039. Speed kept
    // from the earlier ten steps of falling, near 1.96, would fail both checks.
    EXPECT_NEAR(ball.Velocity().y, -9.81f * scene.Step(), 1e-4f);
    EXPECT_NEAR(ball.Position().y, held.y - 9.81f * scene.Step() * scene.Step(), 1e-4f);
}

TEST(Switching, ContinuousDetectionTurnedOnMidFlightStopsTheBodyAtTheNextStep) {
    // The run without the switch is the control: it shows that a ball this fast gets beyond the
    // wall, so the stop in the other run can be put down to the detection mode.
    for (const bool switchOn : {false, true}) {
        PhysicsScene scene;
        scene.StaticBox("Wall", {0.0f, 0.0f, 10.0f}, {4.0f, 4.0f, 0.1f});
        RigidBody& ball = scene.Ball("Ball", {0.0f, 0.0f, 0.0f}, 0.1f);
        ball.SetUseGravity(false);
        ball.SetVelocity({0.0f, 0.0f, 100.0f});  // two units a step
        // Brings the ball to about z = 4, still short of the wall at 10 when the mode changes.
        scene.Steps(2);
        if (switchOn) {
            ball.SetDetectionMode(platform::CollisionDetectionMode::ContinuousDynamic);
        }
        scene.Steps(10);
        EXPECT_EQ(ball.Position().z < 10.0f, switchOn) << (switchOn ? "stopped" : "passed through");
    }
}

TEST(Membership, DeactivatingAnObjectTakesItsCollidersOutAndActivatingPutsThemBack) {
    RestingBall world;
    world.floor.Object().SetActive(false);
    // Twenty steps of 0.02 drop a free ball by about 0.82, from 1 to near 0.18, well under the
    // limit of 0.5.
    world.scene.Steps(20);
    EXPECT_LT(world.ball.Position().y, 0.5f) << "the floor is gone";
    EXPECT_FALSE(world.floor.InWorld());

    world.ball.GetTransform().SetPosition({0.0f, 2.0f, 0.0f});
    world.floor.Object().SetActive(true);
    world.scene.Steps(60);
    EXPECT_NEAR(world.ball.Position().y, 1.0f, 0.01f) << "landed on it again";
    // Each landing writes two entries, one from either side, so two landings make four.
    EXPECT_EQ(world.log.size(), 4u) << "a second landing";
}

TEST(Membership, ABodyTakenOutComesBackAtRestWhereItsTransformIs) {
    PhysicsScene scene;
    RigidBody& ball = scene.Ball("Ball", {0.0f, 0.0f, 0.0f});
    ball.SetUseGravity(false);
    ball.SetVelocity({5.0f, 0.0f, 0.0f});
    scene.Steps(2);
    ball.Object().SetActive(false);
    EXPECT_FALSE(ball.InWorld());
    platform::RaycastHit hit;
    // The ball has drifted from the origin by now, so the ray is aimed at where it last was; a
    // miss then means that it is out of the world, not that the ray went wide.
    const Vec3 at = ball.GetTransform().Position();
    EXPECT_FALSE(scene.World().Raycast(at + Vec3(0.0f, 5.0f, 0.0f), {0.0f, -1.0f, 0.0f}, 10.0f,
                                       platform::LayerMask::All(), hit));
    ball.GetTransform().SetPosition({0.0f, 3.0f, 0.0f});
    ball.Object().SetActive(true);
    // No step runs between activation and this ray, so the body has to be back at its new position
    // already. The hit is the top of the ball: 3 + 0.5 = 3.5.
    EXPECT_TRUE(scene.World().Raycast({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 20.0f,
                                      platform::LayerMask::All(), hit));
    EXPECT_NEAR(hit.point.y, 3.5f, 1e-3f);
    EXPECT_EQ(ball.Velocity(), Vec3(0.0f));
}

TEST(Membership, AColliderBelongsToTheNearestLiveBodyAbove) {
    PhysicsScene scene;
    SceneObject& outer = scene.At("Outer", {0.0f, 0.0f, 0.0f});
    SceneObject& inner = scene.At("Inner", {0.0f, 0.0f, 0.0f}, &outer);
    SceneObject& leaf = scene.At("Leaf", {0.0f, 0.0f, 0.0f}, &inner);
    auto& collider = leaf.AddComponent<platform::SphereCollider>();
    EXPECT_EQ(collider.AttachedRigidBody(), nullptr);
    auto& outerBody = outer.AddComponent<RigidBody>();
    EXPECT_EQ(collider.AttachedRigidBody(), &outerBody);
    auto& innerBody = inner.AddComponent<RigidBody>();
    EXPECT_EQ(collider.AttachedRigidBody(), &innerBody);
    // The nearer body takes the collider over from the outer one, so it is never listed under
    // both.
    EXPECT_TRUE(outerBody.Colliders().empty());
    innerBody.SetEnabled(false);
    EXPECT_EQ(collider.AttachedRigidBody(), &outerBody);
    outerBody.SetEnabled(false);
    EXPECT_EQ(collider.AttachedRigidBody(), nullptr);
    EXPECT_EQ(scene.World().StaticColliderCount(), 1u);
}

// A body coming (back) to life takes the colliders on its object and below it, but leaves those
// below a body that is live further down: they belong to that nearer body.
TEST(Membership, ABodyJoiningAboveALiveBodyTakesOnlyTheCollidersBetween) {
    PhysicsScene scene;
    SceneObject& outer = scene.At("Outer", {0.0f, 0.0f, 0.0f});
    SceneObject& middle = scene.At("Middle", {0.0f, 0.0f, 0.0f}, &outer);
    SceneObject& inner = scene.At("Inner", {0.0f, 0.0f, 0.0f}, &middle);
    SceneObject& leaf = scene.At("Leaf", {0.0f, 0.0f, 0.0f}, &inner);
    auto& own = outer.AddComponent<platform::SphereCollider>();
    auto& between = middle.AddComponent<platform::SphereCollider>();
    auto& innerBody = inner.AddComponent<RigidBody>();
    auto& onInner = inner.AddComponent<platform::SphereCollider>();
    auto& onLeaf = leaf.AddComponent<platform::SphereCollider>();
    // Only the colliders on the outer and middle objects have no live body at or above them; the
    // other two already belong to the inner body.
    EXPECT_EQ(scene.World().StaticColliderCount(), 2u);

    auto& outerBody = outer.AddComponent<RigidBody>();
    EXPECT_EQ(own.AttachedRigidBody(), &outerBody);
    EXPECT_EQ(between.AttachedRigidBody(), &outerBody);
    EXPECT_EQ(onInner.AttachedRigidBody(), &innerBody);
    EXPECT_EQ(onLeaf.AttachedRigidBody(), &innerBody);
    EXPECT_EQ(outerBody.Colliders().size(), 2u);
    EXPECT_EQ(scene.World().StaticColliderCount(), 0u);

    // A second body on the same object comes after the first: nothing changes hands.
    auto& second = outer.AddComponent<RigidBody>();
    EXPECT_TRUE(second.Colliders().empty());
    EXPECT_EQ(between.AttachedRigidBody(), &outerBody);
    // With the first body off, the second on the same object inherits both of its colliders, while
    // those under the inner body stay where they are.
    outerBody.SetEnabled(false);
    EXPECT_EQ(own.AttachedRigidBody(), &second);
    EXPECT_EQ(between.AttachedRigidBody(), &second);
    EXPECT_EQ(onLeaf.AttachedRigidBody(), &innerBody);
}

// Bullet's broadphase hands every object that enters the world a new proxy: the count of proxies
// made so far tells how often members were built into it.
int ProxiesMade(PhysicsScene& scene) {
    // The cast holds only while the world is built with this broadphase class. Removing an object
    // does not lower the count, so the tests compare differences, not totals.
    return static_cast<btDbvtBroadphase*>(scene.World().NativeWorld().getBroadphase())->m_gid;
}

// A pooled projectile: a body listed before its capsule and a trigger sphere, made while its object
// is off, as a template builds it.
struct Pooled {
    SceneObject& object;
    RigidBody& body;

    explicit Pooled(PhysicsScene& scene)
        : object(scene.At("Bullet", {0.0f, 2.0f, 0.0f})), body(object.AddComponent<RigidBody>()) {
        object.SetActive(false);
        // The capsule goes in ahead of the sphere, and a test below relies on finding it first
        // among the body's colliders.
        object.AddComponent<platform::CapsuleCollider>();
        object.AddComponent<platform::SphereCollider>().SetTrigger(true);
        body.SetUseGravity(false);
    }
};

TEST(Membership, AnObjectSwitchedOnBuildsItsBodyOnceWithAllItsColliders) {
    PhysicsScene scene;
    Pooled bullet(scene);
    const int before = ProxiesMade(scene);
    bullet.object.SetActive(true);
    // The solid capsule goes in with the body and the trigger as an object of its own, which makes
    // two. Rebuilding the body as each collider joined would raise the count further.
    EXPECT_EQ(ProxiesMade(scene) - before, 2) << "the body and its trigger, each once";
    EXPECT_TRUE(bullet.body.InWorld());
    EXPECT_EQ(bullet.body.Colliders().size(), 2u);

    platform::RaycastHit hit;
    EXPECT_TRUE(scene.World().Raycast({0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 20.0f,
                                      platform::LayerMask::All(), hit, platform::TriggerQuery::Ignore));
    EXPECT_EQ(hit.collider, bullet.body.Colliders().front()) << "the capsule is part of the body at once";
}

TEST(Membership, AnObjectSwitchedOffTakesItsCollidersOutWithItsBody) {
    PhysicsScene scene;
    Pooled bullet(scene);
    bullet.object.SetActive(true);
    scene.Steps(1);
    const int before = ProxiesMade(scene);
    bullet.object.SetActive(false);
    // Leaving makes no proxy. A collider handed back to the world as static because its body left
    // first would get a new one, even if it were removed right after.
    EXPECT_EQ(ProxiesMade(scene), before) << "no collider filed as static on its way out";
    EXPECT_EQ(scene.World().StaticColliderCount(), 0u);
    EXPECT_EQ(scene.World().NativeWorld().getNumCollisionObjects(), 0);

    bullet.object.SetActive(true);
    EXPECT_EQ(bullet.body.Colliders().size(), 2u) << "and they come back with it";
}

// Switches a collider of its object off as the object comes on.
class ColliderSwitch : public platform::Behaviour {
public:
    platform::Collider* collider = nullptr;
    // Uses the pointer unchecked, so it must be set before the object comes on; the test switches
    // the object off before adding this behaviour for that reason.
    void OnEnabled() override { collider->SetEnabled(false); }
};

TEST(Membership, ABodyWhoseColliderIsSwitchedOffOnTheWayInIsBuiltByTheNextStep) {
    PhysicsScene scene;
    SceneObject& object = scene.At("Ball", {0.0f, 2.0f, 0.0f});
    auto& body = object.AddComponent<RigidBody>();
    object.SetActive(false);
    auto& toggle = object.AddComponent<ColliderSwitch>();
    toggle.collider = &object.AddComponent<platform::SphereCollider>();
    object.SetActive(true);
    scene.Steps(10);
    EXPECT_TRUE(body.InWorld());
    EXPECT_TRUE(body.Colliders().empty());
    EXPECT_LT(body.Position().y, 2.0f) << "it falls, shapeless";
    // The one object left is the body itself; the disabled collider must not linger as a static
    // one.
    EXPECT_EQ(scene.World().NativeWorld().getNumCollisionObjects(), 1);
}

}  // namespace
