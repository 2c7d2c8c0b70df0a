/*
 * Tests a button that sinks when pressed, swaps its picture, pauses its animation controller and
 * runs authored actions when clicked. Load writes a one-button scene to the world's folder, loads
 * it and runs a frame. Most tests then call the pointer handlers directly through Press and
 * Release; the last one sends events through the engine's pointer queue, so that finding the
 * button under the pointer is tested too.
 */
#include <gtest/gtest.h>

#include "platform/anim/AnimationController.h"
#include "platform/core/PointerQueue.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "support/GameTestEngine.h"
#include "ui/CustomButton.h"

namespace {

using platform::Vec3;

// A pressable button loaded from scene data: a canvas, the button with an image and, optionally, a
// pressed picture and an animation controller, and a label its click writes to.
class CustomButtonTest : public ::testing::Test {
protected:
    // The pictures named in the scene are found under this fixture folder, not in the shipped
    // assets.
    testing_support::GameTestEngine world{STILLSHOT_TEST_FIXTURES "/ui-game"};

    // `extraButtonFields` is pasted in right after _pressingDepth, so it must be empty or start
    // with a comma, as in `, "_clickedSprite": "pictures/Pressed.png"`. `buttonRotation` is a JSON
    // array of three angles in degrees.
    platform::SceneObject& Load(const std::string& extraButtonFields, const std::string& buttonRotation,
                                bool withAnimator) {
        const std::string animator =
            withAnimator ? R"(, {"type": "AnimationController"})" : std::string();
        // The click action sets the label from "idle" to "clicked", which shows that it ran. The
        // button has a size of 300 by 120 and a pressing depth of 12, the distance the tests
        // expect it to move.
        const auto file = world.folder.Write("button.json", R"({"objects": [{"name": "Canvas",
            "components": [{"type": "Canvas"}], "children": [
            {"id": "label", "name": "Label", "components": [{"type": "LayoutTransform"}, {"type": "TextLabel", "_text": "idle"}]},
            {"name": "Button", "rotation": )" + buttonRotation + R"(, "components": [
              {"type": "LayoutTransform", "_sizeDelta": [300, 120]},
              {"type": "Image", "_picture": "pictures/Up.png"},
              {"type": "CustomButton", "_pressingDepth": 12)" + extraButtonFields + R"(,
               "_actions": [{"target": "#label:TextLabel", "method": "SetText", "argument": "clicked"}]})" +
                                                                  animator + "]}]}]}");
        platform::LoadErrors errors;
        EXPECT_TRUE(world.engine->Scenes().LoadFileNow(file, errors)) << errors.Format();
        world.Frames(1);
        return *world.engine->Scenes().ActiveScene()->Find("Canvas/Button");
    }

    static void Press(platform::SceneObject& button) {
        button.GetComponent<game::CustomButton>()->OnPointerDown({});
    }
    // A full release is an up followed by a click; the click is what runs the actions.
    static void Release(platform::SceneObject& button) {
        auto* custom = button.GetComponent<game::CustomButton>();
        custom->OnPointerUp({});
        custom->OnPointerClick({});
    }
    // Gives an empty string for an image without a picture, so a comparison fails with a readable
    // message instead of reading through null.
    static std::string PictureOf(platform::SceneObject& button) {
        const auto& picture = button.GetComponent<platform::Image>()->GetPicture();
        return picture != nullptr ? picture->AssetName() : "";
    }
};

TEST_F(CustomButtonTest, APressSinksAndSwapsThePictureAndTheReleaseRestoresBoth) {
    platform::SceneObject& button = Load(R"(, "_clickedSprite": "pictures/Pressed.png")", "[0, 0, 0]", true);
    // A logged error would mean that the scene did not load as written, which would make the
    // checks below meaningless.
    ASSERT_EQ(world.engine->GetLog().ErrorCount(), 0u);
    auto* animator = button.GetComponent<platform::AnimationController>();
    const Vec3 rest = button.GetTransform().Position();
    Press(button);
    EXPECT_FLOAT_EQ(button.GetTransform().Position().y, rest.y - 12.0f);
    EXPECT_EQ(PictureOf(button), "pictures/Pressed.png");
    // The controller is off while the button is held, and on again after the release.
    EXPECT_FALSE(animator->Enabled());
    Release(button);
    // Compared exactly, not within a tolerance: the button must return to the very position it
    // left, so repeated presses cannot make it drift.
    EXPECT_EQ(button.GetTransform().Position(), rest);
    EXPECT_EQ(PictureOf(button), "pictures/Up.png");
    EXPECT_TRUE(animator->Enabled());
}

// Both extras are optional: with neither set, the picture stays the same through the press and the
// button still moves by 12.
TEST_F(CustomButtonTest, WithoutPressedPictureOrAnimatorTheButtonOnlySinksAndRises) {
    platform::SceneObject& button = Load("", "[0, 0, 0]", false);
    const Vec3 rest = button.GetTransform().Position();
    Press(button);
    EXPECT_EQ(PictureOf(button), "pictures/Up.png");
    EXPECT_FLOAT_EQ(button.GetTransform().Position().y, rest.y - 12.0f);
    Release(button);
    EXPECT_EQ(button.GetTransform().Position(), rest);
}

// Tells the button's own downward axis from the screen's: sinking along the screen's would give
// (0, -12) here instead of (12, 0).
TEST_F(CustomButtonTest, ARotatedButtonSinksAlongItsOwnDownwardAxis) {
    platform::SceneObject& button = Load("", "[0, 0, 90]", false);
    const Vec3 rest = button.GetTransform().Position();
    Press(button);
    // Turned 90 degrees about z, its downward axis points along +x.
    const Vec3 moved = button.GetTransform().Position() - rest;
    EXPECT_NEAR(moved.x, 12.0f, 1e-4f);
    EXPECT_NEAR(moved.y, 0.0f, 1e-4f);
}

TEST_F(CustomButtonTest, AClickRunsTheAuthoredActions) {
    platform::SceneObject& button = Load("", "[0, 0, 0]", false);
    Press(button);
    Release(button);
    // Looked up after the click, by path from the canvas, while the action reaches the same label
    // by its id.
    auto* label = world.engine->Scenes().ActiveScene()->Find("Canvas/Label")->GetComponent<platform::TextLabel>();
    EXPECT_EQ(label->Text(), "clicked");
}

// Calling the handlers directly would bypass the check for an enabled component, so this test goes
// through the pointer queue.
TEST_F(CustomButtonTest, ADisabledButtonTakesNoPressesFromThePointer) {
    platform::SceneObject& button = Load("", "[0, 0, 0]", false);
    button.GetComponent<game::CustomButton>()->SetEnabled(false);
    const Vec3 rest = button.GetTransform().Position();
    // The press is aimed at the middle of the screen, where the button is expected to lie, as its
    // layout sets a size but no offset.
    const platform::Vec2 centre = world.engine->ScreenSize() * 0.5f;
    world.engine->Pointer().Push({platform::PointerAction::Down, centre, 0});
    // Queued events need a frame to be handled.
    world.Frames(1);
    EXPECT_EQ(button.GetTransform().Position(), rest);
    // The same press reaches it once it is enabled again.
    button.GetComponent<game::CustomButton>()->SetEnabled(true);
    // The first press was never released, so an up comes before the new down to make it a fresh
    // press. Both are handled in the one frame below.
    world.engine->Pointer().Push({platform::PointerAction::Up, centre, 0});
    world.engine->Pointer().Push({platform::PointerAction::Down, centre, 0});
    world.Frames(1);
    EXPECT_FLOAT_EQ(button.GetTransform().Position().y, rest.y - 12.0f);
}

}  // namespace
