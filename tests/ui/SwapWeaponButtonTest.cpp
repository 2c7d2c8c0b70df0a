/*
 * Dresses a side button first for a locked and then for an available weapon, and checks its icon,
 * colours, lock label and whether it is enabled. The scene is loaded anew for each test, so
 * colours changed by one do not reach the other.
 */
#include <gtest/gtest.h>

#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "support/GameTestEngine.h"
#include "ui/CustomButton.h"
#include "ui/SwapWeaponButton.h"

namespace {

// A side button in its authored look (teal background, white icon, no icon picture, lock label
// hidden), and a spare image holding a weapon icon to dress it with.
constexpr const char* ButtonObjects = R"(
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"id": "side", "name": "Side", "components": [
      {"type": "LayoutTransform"}, {"type": "Image", "_color": [0.1, 0.5, 0.6, 1]}, {"type": "CustomButton"},
      {"type": "SwapWeaponButton", "_button": "#side:CustomButton", "_buttonImage": "#side:Image",
       "_weaponIcon": "#side/Icon:Image", "_lockText": "#side/Lock:TextLabel",
       "_lockedButtonColor": [0.3, 0.3, 0.3, 0.9], "_lockedIconColor": [0.6, 0.6, 0.6, 0.5]}],
     "children": [
      {"name": "Icon", "components": [{"type": "LayoutTransform"}, {"type": "Image", "_color": [1, 1, 1, 1]}]},
      {"name": "Lock", "active": false, "components": [{"type": "LayoutTransform"}, {"type": "TextLabel"}]}]},
    {"name": "Spare", "components": [{"type": "LayoutTransform"}, {"type": "Image", "_picture": "pictures/IconKnife.png"}]}]})";

class SwapWeaponButtonTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;

    void SetUp() override { world.LoadObjects(ButtonObjects); }

    // Paths are relative to the canvas: "Side/Icon" looks up "Canvas/Side/Icon". The object must
    // exist, as the result is dereferenced unchecked.
    platform::SceneObject& Object(const std::string& path) const {
        return *world.scene->Find("Canvas/" + path);
    }
    platform::Image& Image(const std::string& path) const {
        return *Object(path).GetComponent<platform::Image>();
    }
    game::SwapWeaponButton& Button() const { return *Object("Side").GetComponent<game::SwapWeaponButton>(); }
    // Hands out the spare image's shared pointer itself, so the tests compare identity: the button
    // must hold this very picture, not an equal one.
    const std::shared_ptr<const platform::Picture>& Icon() const { return Image("Spare").GetPicture(); }
};

TEST_F(SwapWeaponButtonTest, ALockedWeaponGreysTheButtonShowsItsLevelAndIgnoresPresses) {
    Button().SetLockedButton(Icon(), 12);
    EXPECT_EQ(Image("Side/Icon").GetPicture(), Icon());
    // The locked colours from the scene must replace the authored ones exactly, alpha included,
    // and not be mixed with them.
    EXPECT_EQ(Image("Side/Icon").GetColor(), (platform::Color{0.6f, 0.6f, 0.6f, 0.5f}));
    EXPECT_EQ(Image("Side").GetColor(), (platform::Color{0.3f, 0.3f, 0.3f, 0.9f}));
    EXPECT_TRUE(Object("Side/Lock").ActiveSelf());
    EXPECT_EQ(Object("Side/Lock").GetComponent<platform::TextLabel>()->Text(), "Lv. 12");
    // Presses are judged by the component's enabled state; no pointer event is sent.
    EXPECT_FALSE(Object("Side").GetComponent<game::CustomButton>()->Enabled());
}

// Unlocked again, the button takes back the colours it was authored with and answers presses.
TEST_F(SwapWeaponButtonTest, AnAvailableWeaponRestoresTheAuthoredLookAndPresses) {
    // Locking first gives the second call something to undo. On an untouched button the colour
    // checks below would pass even if nothing were restored.
    Button().SetLockedButton(Icon(), 5);
    Button().SetUnlockedButton(Icon());
    EXPECT_EQ(Image("Side/Icon").GetPicture(), Icon());
    // White is the icon's authored colour, so the locked grey of 0.6 at half alpha must be gone.
    EXPECT_EQ(Image("Side/Icon").GetColor(), platform::Color::White());
    EXPECT_EQ(Image("Side").GetColor(), (platform::Color{0.1f, 0.5f, 0.6f, 1.0f}));
    EXPECT_FALSE(Object("Side/Lock").ActiveSelf());
    EXPECT_TRUE(Object("Side").GetComponent<game::CustomButton>()->Enabled());
}

}  // namespace
