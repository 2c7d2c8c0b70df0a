/*
 * Loads a one-character scene from JSON and checks the links between a character, its ragdoll and
 * its animator. LoadDummy builds the scene in the fixture's engine and has to run before a test
 * looks anything up. One test reads the links that exist once loading returns, and the other kills
 * the character and watches the animator go off.
 */
#include <gtest/gtest.h>

#include <string>

#include "characters/Character.h"
#include "physics/BodyPart.h"
#include "physics/RagdollBone.h"
#include "platform/anim/AnimationController.h"
#include "support/GameTestEngine.h"

namespace {

// The smallest character, registered so that a scene file can give it a ragdoll.
class Dummy : public game::Character {};

class CharacterTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;

    // A character whose ragdoll has an animator and two bones: "Head" carries a body part, "Hand"
    // does not.
    platform::Scene& LoadDummy() {
        // The scene text names "Dummy" as a component type, so the type has to be registered
        // before the objects are loaded.
        world.engine->Types().Register<Dummy, game::Character>("Dummy");
        return world.LoadObjects(R"(
            {"name": "Dummy", "id": "dummy", "components": [
                {"type": "Dummy", "_ragdoll": "#dummy:RagdollController"},
                {"type": "RagdollController", "_animator": "#dummy:AnimationController",
                 "_ragdollBones": ["#dummy/Head:RagdollBone", "#dummy/Hand:RagdollBone"]},
                {"type": "AnimationController"}],
             "children": [
                {"name": "Head", "components": [{"type": "RagdollBone"}, {"type": "BodyPart"}]},
                {"name": "Hand", "components": [{"type": "RagdollBone"}]}]})");
    }
};

TEST_F(CharacterTest, AtStartEachBodyPartOfItsRagdollLearnsItsCharacterAndBone) {
    platform::Scene& scene = LoadDummy();
    auto* dummy = scene.Find("Dummy")->GetComponent<Dummy>();
    auto* part = scene.Find("Dummy/Head")->GetComponent<game::BodyPart>();
    EXPECT_EQ(part->SelfEntity(), dummy);
    EXPECT_EQ(part->Bone(), scene.Find("Dummy/Head")->GetComponent<game::RagdollBone>());
}

TEST_F(CharacterTest, DyingTurnsTheAnimatedBodyIntoItsRagdoll) {
    platform::Scene& scene = LoadDummy();
    auto* dummy = scene.Find("Dummy")->GetComponent<Dummy>();
    auto* animator = scene.Find("Dummy")->GetComponent<platform::AnimationController>();
    // Without this check the test would also pass for an animator that was off from the start.
    ASSERT_TRUE(animator->Enabled());
    dummy->Die();
    EXPECT_TRUE(dummy->IsDead());
    EXPECT_FALSE(animator->Enabled()) << "the ragdoll's switch stops the character's animation";
}

}  // namespace
