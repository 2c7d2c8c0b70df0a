/*
 * Checks how settings/physics.json reaches the running physics: the shipped file, an authored one,
 * none at all and malformed ones. Each test starts an engine on a content folder, then compares
 * the world's gravity, step, trigger flag or layer matrix with what the file should give, and
 * reads complaints from the engine's log through Errors. The last group goes beyond the stored
 * matrix and drops a ball on a box to see the layers take effect in the simulation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsTestKit.h"
#include "support/CaseName.h"

namespace {

using physics_testing::ContactRecorder;
using physics_testing::PhysicsScene;
using platform::RigidBody;
using platform::Vec3;
using testing_support::TemporaryFolder;

// Returns copies of the error texts, in the order the log lists them.
std::vector<std::string> Errors(platform::Engine& engine) {
    std::vector<std::string> errors;
    for (const platform::LogLine& line : engine.GetLog().Recent()) {
        if (line.level == platform::LogLevel::Error) {
            errors.push_back(line.text);
        }
    }
    return errors;
}

// The shipped matrix keeps flying projectiles (layer 9) from meeting each other and the hero's
// weapon (layer 8); every other pair collides.
TEST(PhysicsSettings, TheShippedFileHoldsTheDefaultsAndKeepsProjectilesApart) {
    // The default assets folder is the shipped one, so this start reads the real settings file.
    PhysicsScene scene;
    EXPECT_TRUE(Errors(*scene.engine).empty());
    EXPECT_EQ(scene.World().Gravity(), Vec3(0.0f, -9.81f, 0.0f));
    EXPECT_TRUE(scene.World().QueriesHitTriggers());
    // True for (9, 8), (8, 9) and (9, 9); layer 8 still collides with itself.
    const auto ignored = [](int a, int b) { return (a == 9 && (b == 8 || b == 9)) || (b == 9 && a == 8); };
    for (int a = 0; a < 32; ++a) {
        for (int b = 0; b < 32; ++b) {
            // Walks all 32 x 32 ordered pairs, so a matrix filled in for one order alone fails.
            ASSERT_EQ(scene.World().LayersCollide(a, b), !ignored(a, b)) << a << ", " << b;
        }
    }
}

TEST(PhysicsSettings, AnAuthoredFileSetsGravityTheStepTriggersAndTheMatrix) {
    TemporaryFolder content;
    content.Write("settings/physics.json", R"({"gravity": [0, -3, 1], "fixedDeltaTime": 0.005,
        "queriesHitTriggers": false, "ignoredLayerPairs": [[3, 4], [9, 9]]})");
    // A plain TestEngine, because PhysicsScene sets the fixed step itself and would overwrite the
    // 0.005 read from the file.
    testing_support::TestEngine world(content.Path());
    platform::PhysicsWorld& physics = platform::Physics(*world.engine);
    EXPECT_TRUE(Errors(*world.engine).empty());
    EXPECT_EQ(physics.Gravity(), Vec3(0.0f, -3.0f, 1.0f));
    EXPECT_FLOAT_EQ(world.engine->GetTime().FixedDeltaTime(), 0.005f);
    EXPECT_FALSE(physics.QueriesHitTriggers());
    EXPECT_FALSE(physics.LayersCollide(3, 4));
    EXPECT_FALSE(physics.LayersCollide(4, 3));
    EXPECT_FALSE(physics.LayersCollide(9, 9));
    // Setting 3 apart from 4 must leave 3 colliding with itself, and the pair [9, 9] must not take
    // layer 9 away from the others.
    EXPECT_TRUE(physics.LayersCollide(3, 3));
    EXPECT_TRUE(physics.LayersCollide(4, 9));
}

TEST(PhysicsSettings, AMissingFileMeansTheDefaultsWithoutAComplaint) {
    TemporaryFolder content;
    testing_support::TestEngine world(content.Path());
    EXPECT_TRUE(Errors(*world.engine).empty());
    EXPECT_EQ(platform::Physics(*world.engine).Gravity(), Vec3(0.0f, -9.81f, 0.0f));
    EXPECT_FLOAT_EQ(world.engine->GetTime().FixedDeltaTime(), 0.02f);
}

struct BrokenFile {
    const char* name;
    const char* text;
    const char* place;  // what the error names after the file
};

class MalformedSettings : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(MalformedSettings, AreReportedWithFileAndPlaceAndTheDefaultsRun) {
    TemporaryFolder content;
    // Written before the engine is made, since the errors are expected in the log as soon as
    // construction is done.
    content.Write("settings/physics.json", GetParam().text);
    testing_support::TestEngine world(content.Path());
    const std::vector<std::string> errors = Errors(*world.engine);
    // Exactly one error: a broken file must not set off a string of follow-up complaints.
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 can match only at the start, so this checks that the line begins with
    // the file and the place.
    EXPECT_EQ(errors[0].rfind(std::string("settings/physics.json: ") + GetParam().place, 0), 0u) << errors[0];
    platform::PhysicsWorld& physics = platform::Physics(*world.engine);
    // Several cases pair the fault with valid values, such as a gravity of -1 or a step of 0.01.
    // Finding the defaults here shows that one fault refuses the whole file, not just the faulty
    // key.
    EXPECT_EQ(physics.Gravity(), Vec3(0.0f, -9.81f, 0.0f));
    EXPECT_FLOAT_EQ(world.engine->GetTime().FixedDeltaTime(), 0.02f);
    EXPECT_TRUE(physics.LayersCollide(1, 2));
}

// Places are JSON paths counted from zero: /ignoredLayerPairs/1/1 is the second entry of the
// second pair, the 32 that lies one past the last layer. The valid pair [1, 2] before it must not
// take effect either.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedSettings,
    ::testing::Values(
        BrokenFile{"Syntax", R"({"gravity": [0, -1, 0],})", "not valid JSON at line 1"},
        BrokenFile{"NotAnObject", "[1, 2]", "expected an object of physics settings"},
        BrokenFile{"ShortGravity", R"({"gravity": [0, -1], "fixedDeltaTime": 0.01})", "/gravity: "},
        BrokenFile{"ZeroStep", R"({"gravity": [0, -1, 0], "fixedDeltaTime": 0})", "/fixedDeltaTime: "},
        BrokenFile{"TextFlag", R"({"queriesHitTriggers": "yes"})", "/queriesHitTriggers: "},
        BrokenFile{"LayerOutOfRange", R"({"gravity": [0, -1, 0], "ignoredLayerPairs": [[1, 2], [3, 32]]})",
                   "/ignoredLayerPairs/1/1: "},
        BrokenFile{"Misspelt", R"({"gravty": [0, -1, 0]})", "/gravty: unknown key 'gravty'"}),
    testing_support::CaseName());

struct LayerPair {
    const char* name;
    int ball;
    int box;
    bool lands;
};

class LayerMatrix : public ::testing::TestWithParam<LayerPair> {};

// With layers 3 and 4 set apart, a ball falls onto a box: it lands unless their layers are apart.
TEST_P(LayerMatrix, CollidersOfLayersThatDoNotCollideNeverTouch) {
    TemporaryFolder content;
    content.Write("settings/physics.json", R"({"ignoredLayerPairs": [[3, 4]]})");
    PhysicsScene scene(0.02f, content.Path());
    platform::BoxCollider& box = scene.StaticBox("Box", Vec3(0.0f), {2.0f, 1.0f, 2.0f});
    // The layer is set after the collider exists, so the change has to reach a shape already made;
    // the ball's layer is set late in the same way.
    box.Object().SetLayer(GetParam().box);
    auto& boxRecorder = box.Object().AddComponent<ContactRecorder>();
    RigidBody& ball = scene.Ball("Ball", {0.0f, 2.0f, 0.0f});
    ball.Object().SetLayer(GetParam().ball);
    // 60 steps make 1.2 seconds, while the ball needs about 0.45 to fall the one unit to the box.
    scene.Steps(60);
    // One contact begin for a landing: the ball must not lose the box and touch it anew while it
    // rests.
    EXPECT_EQ(boxRecorder.contacts, GetParam().lands ? 1 : 0);
    // The box's top is at 0.5 and the ball's radius is 0.5, so a landed ball stays near 1.0; one
    // that passes through is far below 0.9 by now.
    EXPECT_EQ(ball.Position().y > 0.9f, GetParam().lands);
    platform::RaycastHit hit;
    EXPECT_TRUE(scene.World().Raycast({0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 10.0f,
                                      platform::LayerMask::Only(GetParam().box), hit))
        << "queries see every layer they ask for";
}

// The reversed case swaps which side holds which layer, and the last two show that a layer named
// in an ignored pair still collides with itself and with others.
INSTANTIATE_TEST_SUITE_P(Pairs, LayerMatrix,
                         ::testing::Values(LayerPair{"IgnoredPair", 3, 4, false},
                                           LayerPair{"IgnoredPairReversed", 4, 3, false},
                                           LayerPair{"SameLayer", 3, 3, true},
                                           LayerPair{"OtherPair", 5, 4, true}),
                         testing_support::CaseName());

}  // namespace
