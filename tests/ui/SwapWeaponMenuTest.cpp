#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "flow/EventsManager.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "support/CaseName.h"
#include "support/RosterLevel.h"
#include "ui/CustomButton.h"
#include "ui/SwapWeaponMenu.h"
#include "weapons/SwapableWeapon.h"

namespace {

using testing_support::RosterLevel;
using testing_support::RosterWeapon;

// What a side button shows: whose icon, and whether it is dressed locked.
struct Look {
    const game::SwapableWeapon* icon;
    bool locked;
    bool operator==(const Look&) const = default;
};

class Menu {
public:
    Menu(const std::vector<RosterWeapon>& weapons, int savedLevel) : level(weapons, savedLevel, true) {
        level.Open();
        level.Frames(1);
    }

    // The weapons announced on the hub since the last mark, by name.
    std::vector<std::string> Announced() {
        std::vector<std::string> names;
        for (const platform::Json& record : level.Records("event")) {
            if (record["name"] == "OnSwapingWeapon") {
                names.push_back(record["weapon"].get<std::string>());
            }
        }
        return names;
    }
    // The button's look, matched to the weapon whose icon it shows (null for none).
    Look Side(const std::string& side, const std::vector<RosterWeapon>& weapons) const {
        const auto& icon = Image("Menu/" + side + "/Icon").GetPicture();
        const game::SwapableWeapon* shown = nullptr;
        for (const RosterWeapon& weapon : weapons) {
            if (icon != nullptr && level.Weapon(weapon.name).Icon() == icon) {
                shown = &level.Weapon(weapon.name);
            }
        }
        const bool lockShown = level.Object("Menu/" + side + "/Lock").ActiveSelf();
        const bool pressable = level.Object("Menu/" + side).GetComponent<game::CustomButton>()->Enabled();
        EXPECT_NE(lockShown, pressable) << side << ": the lock label shows exactly while presses are ignored";
        return {shown, lockShown};
    }
    platform::Image& Image(const std::string& path) const {
        return *level.Object(path).GetComponent<platform::Image>();
    }

    RosterLevel level;
};

const std::vector<RosterWeapon> Three = {{"A", 1}, {"B", 1}, {"C", 1}};

TEST(SwapWeaponMenu, OneFrameAfterStartAnnouncesTheFirstWeaponAndDressesItsNeighbours) {
    Menu menu(Three, 1);
    EXPECT_EQ(menu.Announced(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(menu.level.Menu().CurrentIndex(), 0);
    EXPECT_EQ(menu.Side("Left", Three), (Look{&menu.level.Weapon("C"), false}));
    EXPECT_EQ(menu.Side("Right", Three), (Look{&menu.level.Weapon("B"), false}));
}

struct StepCase {
    const char* name;
    std::vector<int> steps;
    int index;
    const char* left;
    const char* right;
};

void PrintTo(const StepCase& step, std::ostream* out) {
    *out << step.name;
}

class SwapWeaponMenuStep : public ::testing::TestWithParam<StepCase> {};

// A step past either end wraps to the other; each announces its weapon and redresses both buttons.
TEST_P(SwapWeaponMenuStep, WrapsAtEitherEndAndDressesTheNeighbours) {
    Menu menu(Three, 1);
    for (const int step : GetParam().steps) {
        menu.level.Menu().SwapWeapon(step);
    }
    EXPECT_EQ(menu.level.Menu().CurrentIndex(), GetParam().index);
    EXPECT_EQ(menu.Announced().back(), Three[static_cast<std::size_t>(GetParam().index)].name);
    EXPECT_EQ(menu.Side("Left", Three).icon, &menu.level.Weapon(GetParam().left));
    EXPECT_EQ(menu.Side("Right", Three).icon, &menu.level.Weapon(GetParam().right));
}

INSTANTIATE_TEST_SUITE_P(Steps, SwapWeaponMenuStep,
                         ::testing::Values(StepCase{"BackFromTheFirst", {-1}, 2, "B", "A"},
                                           StepCase{"ForwardFromTheLast", {-1, 1}, 0, "C", "B"},
                                           StepCase{"Forward", {1}, 1, "A", "C"}),
                         testing_support::CaseName{});

// With one weapon both neighbours are that weapon; a press announces it again.
TEST(SwapWeaponMenu, WithOneWeaponBothButtonsShowItAndAPressReselectsIt) {
    const std::vector<RosterWeapon> one = {{"Only", 1}};
    Menu menu(one, 1);
    const Look only{&menu.level.Weapon("Only"), false};
    EXPECT_EQ(menu.Side("Left", one), only);
    EXPECT_EQ(menu.Side("Right", one), only);
    menu.level.Mark();
    menu.level.Menu().SwapWeapon(1);
    EXPECT_EQ(menu.Announced(), (std::vector<std::string>{"Only"}));
    EXPECT_EQ(menu.level.Menu().CurrentIndex(), 0);
}

TEST(SwapWeaponMenu, WithTwoWeaponsBothButtonsShowTheOther) {
    const std::vector<RosterWeapon> two = {{"A", 1}, {"B", 1}};
    Menu menu(two, 1);
    EXPECT_EQ(menu.Side("Left", two), (Look{&menu.level.Weapon("B"), false}));
    EXPECT_EQ(menu.Side("Right", two), (Look{&menu.level.Weapon("B"), false}));
}

// At level 1 the weapon of level 5 is shown locked; a step onto it announces nothing and keeps the
// choice and both buttons as they were.
TEST(SwapWeaponMenu, AStepOntoALockedWeaponChangesNothing) {
    const std::vector<RosterWeapon> roster = {{"A", 1}, {"Locked", 5}, {"C", 1}};
    Menu menu(roster, 1);
    const Look right{&menu.level.Weapon("Locked"), true};
    ASSERT_EQ(menu.Side("Right", roster), right);
    EXPECT_EQ(menu.level.Object("Menu/Right/Lock").GetComponent<platform::TextLabel>()->Text(), "Lv. 5");
    menu.level.Mark();
    menu.level.Menu().SwapWeapon(1);
    EXPECT_TRUE(menu.Announced().empty());
    EXPECT_EQ(menu.level.Menu().CurrentIndex(), 0);
    EXPECT_EQ(menu.Side("Right", roster), right);
    EXPECT_EQ(menu.Side("Left", roster), (Look{&menu.level.Weapon("C"), false}));
}

// A locked first weapon is never announced: nothing is in hand and the buttons keep their authored look.
TEST(SwapWeaponMenu, AFirstWeaponStillLockedSelectsNothing) {
    const std::vector<RosterWeapon> roster = {{"Later", 5}, {"B", 1}};
    Menu menu(roster, 1);
    EXPECT_TRUE(menu.Announced().empty());
    for (const char* side : {"Left", "Right"}) {
        EXPECT_EQ(menu.Side(side, roster), (Look{nullptr, false})) << side;
        EXPECT_EQ(menu.Image(std::string("Menu/") + side).GetColor(),
                  (platform::Color{0.1f, 0.5f, 0.6f, 1.0f}))
            << side;
    }
}

// The first tap slides the left button away to the left and the right one to the right.
TEST(SwapWeaponMenu, TheFirstTapSlidesBothButtonsAway) {
    Menu menu(Three, 1);
    menu.level.Mark();
    game::EventsManager::Instance->FirstTap();
    std::vector<std::string> fired;
    for (const platform::Json& record : menu.level.Records("anim")) {
        fired.push_back(record["object"].get<std::string>() + " " + record["param"].get<std::string>());
    }
    EXPECT_EQ(fired, (std::vector<std::string>{"Menu/Left SlideLeftAway", "Menu/Right SlideRightAway"}));
}

}  // namespace
