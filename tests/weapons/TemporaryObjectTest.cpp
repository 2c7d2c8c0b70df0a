/*
 * Checks when a temporary object switches itself off, with a real engine stepped frame by frame.
 * Each test calls Load first, which writes a one-object scene, loads it and keeps a pointer to the
 * object. The tests then advance time and look at the active flag on both sides of the deadline:
 * still on after four full-speed frames (0.4 s), off after the fifth (0.5 s).
 */
#include <gtest/gtest.h>

#include <string>

#include "support/GameTestEngine.h"
#include "weapons/TemporaryObject.h"

namespace {

// One temporary object with a lifetime of 0.5 s of scaled time, frames of 0.1 s.
class TemporaryObjectTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;
    // Null until Load has found the object in the active scene; Temporary() dereferences it.
    platform::SceneObject* object = nullptr;

    void Load(bool automaticStart) {
        const auto file = world.folder.Write(
            "temporary.json",
            std::string(R"({"objects": [{"name": "Prop", "components": [{"type": "TemporaryObject",
                "_automaticStart": )") +
                (automaticStart ? "true" : "false") + R"(, "_lifetime": 0.5}]}]})");
        platform::LoadErrors errors;
        ASSERT_TRUE(world.engine->Scenes().LoadFileNow(file, errors)) << errors.Format();
        object = world.engine->Scenes().ActiveScene()->Find("Prop");
    }
    game::TemporaryObject& Temporary() const { return *object->GetComponent<game::TemporaryObject>(); }
    void Frames(int count) { world.Frames(count, 0.1); }
};

TEST_F(TemporaryObjectTest, AnAutomaticObjectSwitchesItselfOffItsLifetimeAfterItWasEnabled) {
    Load(true);
    Frames(4);
    EXPECT_TRUE(object->ActiveSelf());
    Frames(1);
    EXPECT_FALSE(object->ActiveSelf());
}

TEST_F(TemporaryObjectTest, AnAutomaticObjectIgnoresStartDeactivating) {
    Load(true);
    Frames(3);
    // Had this call restarted the countdown, only 0.2 s would have passed at the check and the
    // object would still be on.
    Temporary().StartDeactivating();
    Frames(2);
    EXPECT_FALSE(object->ActiveSelf());
}

TEST_F(TemporaryObjectTest, AnAutomaticObjectEnabledAgainCountsItsWholeLifetimeAnew) {
    Load(true);
    Frames(3);
    object->SetActive(false);
    object->SetActive(true);
    // Seven frames since loading but only 0.4 s since the object was enabled again, so time
    // counted before the switch-off must not carry over.
    Frames(4);
    EXPECT_TRUE(object->ActiveSelf());
    Frames(1);
    EXPECT_FALSE(object->ActiveSelf());
}

TEST_F(TemporaryObjectTest, AManualObjectIgnoresBeingEnabledAndCountsOnlyWhenTold) {
    Load(false);
    object->SetActive(false);
    object->SetActive(true);
    // 1.0 s is twice the lifetime, so a countdown begun by loading or enabling would have ended by
    // now.
    Frames(10);
    EXPECT_TRUE(object->ActiveSelf());
    EXPECT_FALSE(Temporary().Counting());
    Temporary().StartDeactivating();
    Frames(4);
    EXPECT_TRUE(object->ActiveSelf());
    Frames(1);
    EXPECT_FALSE(object->ActiveSelf());
}

TEST_F(TemporaryObjectTest, ASecondStartDeactivatingRestartsTheCountdown) {
    Load(false);
    Temporary().StartDeactivating();
    Frames(3);
    Temporary().StartDeactivating();
    // 0.7 s after the first call but 0.4 s after the second: the earlier deadline must no longer
    // apply.
    Frames(4);
    EXPECT_TRUE(object->ActiveSelf());
    Frames(1);
    EXPECT_FALSE(object->ActiveSelf());
}

TEST_F(TemporaryObjectTest, SlowMotionStretchesTheCountdownInRealTime) {
    Load(false);
    world.engine->GetTime().SetTimeScale(0.5f);
    Temporary().StartDeactivating();
    // At half speed a frame adds 0.05 s of scaled time: nine give 0.45 s, and the tenth reaches
    // 0.5 s after 1.0 s of real time.
    Frames(9);
    EXPECT_TRUE(object->ActiveSelf());
    Frames(1);
    EXPECT_FALSE(object->ActiveSelf());
}

}  // namespace
