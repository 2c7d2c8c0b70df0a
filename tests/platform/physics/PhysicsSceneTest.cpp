/*
 * Runs whole scenes from files and checks what the physics makes of them: authored fields, errors
 * with their place, motion against a formula, repeatable runs and bodies that outlive a scene
 * change. Most tests load through a PhysicsScene and step it; one starts the built program and
 * reads the JSON it prints. RunRagdoll is the shared run whose results are compared exactly, so
 * its sequence of load, push and ticks has to stay the same for each call.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "PhysicsTestKit.h"
#include "platform/io/JsonFile.h"

namespace {

using physics_testing::PhysicsScene;
using platform::RigidBody;
using platform::SceneObject;
using platform::Vec3;
using testing_support::TemporaryFolder;

const std::string BallOnBox = STILLSHOT_TEST_FIXTURES "/physics/BallOnBox.json";
const std::string RagdollFile = STILLSHOT_TEST_FIXTURES "/physics/Ragdoll.json";

TEST(PhysicsScene, BodiesAndCollidersLoadTheirAuthoredFields) {
    PhysicsScene scene;
    platform::LoadErrors errors;
    ASSERT_TRUE(scene.engine->Scenes().LoadFileNow(BallOnBox, errors)) << errors.Format();
    SceneObject& ball = *scene.engine->Scenes().ActiveScene()->Find("Ball");
    const RigidBody& body = *ball.GetComponent<RigidBody>();
    EXPECT_FLOAT_EQ(body.Mass(), 2.5f);
    EXPECT_FLOAT_EQ(body.Drag(), 0.1f);
    EXPECT_FLOAT_EQ(body.AngularDrag(), 0.2f);
    EXPECT_EQ(body.DetectionMode(), platform::CollisionDetectionMode::ContinuousDynamic);
    EXPECT_FLOAT_EQ(body.MaxAngularVelocity(), 20.0f);
    const auto& sphere = *ball.GetComponent<platform::SphereCollider>();
    EXPECT_FLOAT_EQ(sphere.Radius(), 0.25f);
    EXPECT_EQ(sphere.Center(), Vec3(0.0f, -0.1f, 0.0f));
    // 150 steps of 0.02 give the ball 3 seconds to fall and settle.
    scene.Steps(150);
    // The ball's shape sits 0.1 below its object: the object rests at 0.5 + 0.25 + 0.1.
    EXPECT_NEAR(ball.GetTransform().Position().y, 0.85f, 0.005f);
}

TEST(PhysicsScene, AnUnknownDetectionModeIsRefusedWithItsPlace) {
    TemporaryFolder content;
    const auto file =
        content.Write("Broken.json", R"({"objects": [{"name": "Ball", "components": [{"type": "RigidBody",
        "_collisionDetection": "Sideways"}]}]})");
    PhysicsScene scene;
    platform::LoadErrors errors;
    EXPECT_FALSE(scene.engine->Scenes().LoadFileNow(file, errors));
    EXPECT_NE(errors.Format().find(
                  "/objects/0/components/0/_collisionDetection: unknown value 'Sideways'; expected "
                  "Discrete, ContinuousDynamic"),
              std::string::npos)
        << errors.Format();
}

TEST(PhysicsScene, InspectPrintsABodysPositionAndVelocityAfterARun) {
    // The pipe carries standard output alone, which has to be one JSON document; log lines on
    // standard error are dropped.
    const std::string command =
        std::string(STILLSHOT_BINARY) + " inspect --scene " + BallOnBox + " --frames 30 Ball 2>/dev/null";
    // pclose runs on each way out, including the early return of a failed assertion, and is
    // skipped when popen gave null.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 4096> buffer{};
    // fgets stops at a newline or a full buffer, so a line longer than 4095 characters arrives in
    // pieces that are joined here.
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get()) != nullptr) {
        output += buffer.data();
    }
    platform::LoadErrors errors;
    const auto document = platform::ParseJson(output, "inspect", errors);
    ASSERT_TRUE(document.has_value()) << output;
    const platform::Json& body = (*document)["objects"][0]["components"][0];
    // The fixture lists the ball's RigidBody first; this stops the test before it reads properties
    // of some other component.
    ASSERT_EQ(body["type"], "RigidBody");
    // Half a second of fall from 3 with a drag of k = 0.1 per second: v = -(g / k)(1 - e^(-kt)) and
    // y = 3 - (g / k)(t - (1 - e^(-kt)) / k).
    const float t = 30.0f / 60.0f;
    const float g = 9.81f;
    const float k = 0.1f;
    // With k * t = 0.05 this is 0.04877, which gives a velocity of about -4.78 and a height of
    // about 1.79. The ball is then still in the air, so the formula without contact applies. The
    // tolerances leave room for the difference between fixed steps and the exact curve.
    const float slowed = 1.0f - std::exp(-k * t);
    EXPECT_NEAR(body["properties"]["velocity"][1].get<float>(), -(g / k) * slowed, 0.05f);
    EXPECT_NEAR(body["properties"]["position"][1].get<float>(), 3.0f - (g / k) * (t - slowed / k), 0.05f);
    EXPECT_EQ(body["properties"]["inWorld"], true);
}

// Every body's pose after the ragdoll scene has run, bit for bit.
std::vector<Vec3> RunRagdoll(platform::Engine& engine) {
    platform::LoadErrors errors;
    // ASSERT_TRUE needs a function returning void, so a failed load is recorded here without
    // ending the run.
    EXPECT_TRUE(engine.Scenes().LoadFileNow(RagdollFile, errors)) << errors.Format();
    for (RigidBody* bone : engine.FindComponents<RigidBody>()) {
        bone->SetKinematic(false);
    }
    // Pushes the fourth body found. The comparison relies on the search returning the bodies in
    // the same order each time, both here and when the positions are collected.
    engine.FindComponents<RigidBody>()[3]->AddForce({0.0f, 5.0f, 10.0f}, platform::ForceMode::Impulse);
    for (int i = 0; i < 90; ++i) {
        engine.Tick(0.02);
    }
    std::vector<Vec3> poses;
    for (RigidBody* bone : engine.FindComponents<RigidBody>()) {
        poses.push_back(bone->Position());
    }
    return poses;
}

TEST(PhysicsScene, ASceneRunsTheSameInAFreshEngineAndWhenLoadedAgain) {
    PhysicsScene first;
    PhysicsScene second;
    const std::vector<Vec3> once = RunRagdoll(*first.engine);
    EXPECT_EQ(RunRagdoll(*second.engine), once);
    // Loads into the engine that has already run the scene, so contacts, forces or ordering left
    // from the first run would show as a difference. The vectors are compared without tolerance.
    EXPECT_EQ(RunRagdoll(*first.engine), once) << "each scene gets a fresh world";
}

TEST(PhysicsScene, ObjectsKeptAcrossLoadsKeepTheirBodiesInTheNextScenesWorld) {
    PhysicsScene scene;
    platform::LoadErrors errors;
    ASSERT_TRUE(scene.engine->Scenes().LoadFileNow(BallOnBox, errors)) << errors.Format();
    RigidBody& kept = scene.Ball("Kept", {5.0f, 4.0f, 0.0f});
    scene.engine->Scenes().KeepAcrossLoads(kept.Object());
    scene.Steps(5);
    // Read just before the load and compared just after it with no step between, so gravity has no
    // chance to change it.
    const Vec3 velocity = kept.Velocity();
    TemporaryFolder content;
    // The floor's top is at -1 + 0.5 = -0.5, so a ball of radius 0.5 comes to rest with its centre
    // at 0. It spans x from 3 to 7, which keeps it clear of the ray cast at x = 0 below.
    const auto next = content.Write("Next.json", R"({"objects": [{"name": "Floor", "position": [5, -1, 0],
        "scale": [4, 1, 4], "components": [{"type": "BoxCollider"}]}]})");
    ASSERT_TRUE(scene.engine->Scenes().LoadFileNow(next, errors)) << errors.Format();
    EXPECT_EQ(kept.Velocity(), velocity) << "it keeps moving";
    platform::RaycastHit hit;
    EXPECT_FALSE(scene.World().Raycast({0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 10.0f,
                                       platform::LayerMask::All(), hit))
        << "the old scene's box is gone";
    // The fall of about 4 units takes some 0.9 seconds; 100 steps make 2 seconds and leave time to
    // settle.
    scene.Steps(100);
    EXPECT_NEAR(kept.Position().y, 0.0f, 0.01f) << "it lands on the new floor";
    // The kept ball is the one body left: the new floor has a collider but no RigidBody, and the
    // old scene's ball is gone.
    EXPECT_EQ(scene.World().BodyCount(), 1u);
}

}  // namespace
