/*
 * Checks what the shipped tutorial element looks like by stepping frames and reading its colours,
 * positions and active flag. Show does the two things that bring it up, and the tests fire the
 * Disappear trigger themselves. Two tests slow the engine's time scale before showing it, so that
 * an animation tied to scaled time would lag far behind the frame counts used here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <glm/geometric.hpp>

#include "platform/anim/AnimationController.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "support/GameTestEngine.h"

// The shipped tutorial element, its animation driven by hand as the tutorial drives it: how it
// looks when it is hidden, shown and hidden again, in normal time and in the combat's slow motion.
namespace {

const std::string Element = "Combat Tutorial/Tutorial Element";

class CombatTutorialTemplateTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;
    // Must stay declared after `world`: members are initialised in declaration order, and this one
    // loads through the engine.
    platform::Scene& scene = world.LoadObjects(R"({"template": "templates/CombatTutorial.json"})");

    // The path is added to the element's own, so "" means the element itself and "/Hand" a child
    // of it.
    platform::SceneObject& Object(const std::string& path) const { return *scene.Find(Element + path); }
    platform::AnimationController& Animator() const {
        return *Object("").GetComponent<platform::AnimationController>();
    }
    float ImageAlpha(const std::string& path) const {
        return Object(path).GetComponent<platform::Image>()->GetColor().a;
    }
    float LabelAlpha() const {
        return Object("/Hint/Label").GetComponent<platform::TextLabel>()->GetColor().a;
    }
    void Show() {
        Object("/Hint").SetActive(true);
        Animator().SetTrigger("Appear");
    }
};

TEST_F(CombatTutorialTemplateTest, HiddenUntilShownAndHidingBeforeThatNeverFlashesIt) {
    world.Frames(30);
    EXPECT_EQ(ImageAlpha("/Hand"), 0.0f);
    EXPECT_EQ(ImageAlpha("/Ring"), 0.0f);
    Animator().SetTrigger("Disappear");
    // Looks at every frame because a flash could last just one. The limit of 60 ends the loop if
    // the element never switches off, and the check after it then fails.
    for (int frame = 0; frame < 60 && Object("").ActiveSelf(); ++frame) {
        world.Frames(1);
        EXPECT_EQ(ImageAlpha("/Hand"), 0.0f) << "frame " << frame;
        EXPECT_EQ(ImageAlpha("/Ring"), 0.0f) << "frame " << frame;
    }
    EXPECT_FALSE(Object("").ActiveSelf());
}

TEST_F(CombatTutorialTemplateTest, TheHandTapsAndTheRingPulsesAtARealTimePaceInSlowMotion) {
    world.engine->GetTime().SetTimeScale(0.2f);
    Show();
    // At a scale of 0.2 these frames are only 0.1 of a scaled second.
    world.Frames(30);  // half a real second: popped in
    EXPECT_EQ(ImageAlpha("/Hand"), 1.0f);
    EXPECT_EQ(LabelAlpha(), 1.0f);
    EXPECT_GT(ImageAlpha("/Hint"), 0.4f) << "the band behind the hint";
    // Taken once the hand has popped in, so the travel measured below comes from the tap and not
    // from the entrance.
    const platform::Vec3 rest = Object("/Hand").GetTransform().LocalPosition();
    float ringBrightest = 0.0f;
    float handTravel = 0.0f;
    for (int frame = 0; frame < 72; ++frame) {  // one tap loop of 1.2 real seconds
        world.Frames(1);
        // Keeps the peaks over a full loop, so it does not matter at which point of the tap the
        // measuring starts.
        ringBrightest = std::max(ringBrightest, ImageAlpha("/Ring"));
        handTravel = std::max(handTravel, glm::length(Object("/Hand").GetTransform().LocalPosition() - rest));
    }
    EXPECT_GT(ringBrightest, 0.5f) << "the ring flashes with each tap";
    EXPECT_GT(handTravel, 50.0f) << "canvas units: the hand presses down and lifts";
}

TEST_F(CombatTutorialTemplateTest, HidingWhileShownFadesEverythingAndSwitchesTheElementOffInRealTime) {
    world.engine->GetTime().SetTimeScale(0.1f);
    Show();
    // One real second, which is just 0.1 of a scaled one, lets the element come fully into view
    // before it is hidden.
    world.Frames(60);
    Animator().SetTrigger("Disappear");
    world.Frames(30);  // half a real second, a twentieth of a scaled one
    EXPECT_FALSE(Object("").ActiveSelf());
    // Read after the element is off, to show that it had faded out completely and was not cut off
    // half visible.
    EXPECT_EQ(ImageAlpha("/Hand"), 0.0f);
    EXPECT_EQ(LabelAlpha(), 0.0f);
}

}  // namespace
