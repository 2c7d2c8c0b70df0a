#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "combat/WeaponAnimEvents.h"
#include "flow/EventsManager.h"
#include "flow/LevelManager.h"
#include "platform/core/SceneObject.h"
#include "support/CaseName.h"
#include "support/RosterLevel.h"
#include "weapons/FiringSystem.h"
#include "weapons/SwapableWeapon.h"
#include "weapons/SwapableWeaponStorage.h"

namespace {

using testing_support::RosterLevel;
using testing_support::RosterWeapon;

const std::vector<RosterWeapon> FourLevels = {{"First", 1}, {"Second", 2}, {"Third", 3}, {"Fourth", 4}};

struct LockCase {
    const char* name;
    std::optional<int> savedLevel;  // none: the level is opened on its own, without a level manager
    std::vector<bool> locked;       // of First, Second, Third, Fourth
};

void PrintTo(const LockCase& lock, std::ostream* out) {
    *out << lock.name;
}

class SwapableWeaponLock : public ::testing::TestWithParam<LockCase> {};

// Each weapon decides at start whether the level being played has reached its unlock level.
TEST_P(SwapableWeaponLock, AWeaponIsAvailableFromItsUnlockLevelOn) {
    RosterLevel level(FourLevels, GetParam().savedLevel, false);
    level.Open();
    ASSERT_EQ(game::LevelManager::Instance != nullptr, GetParam().savedLevel.has_value());
    for (std::size_t i = 0; i < FourLevels.size(); ++i) {
        EXPECT_EQ(level.Weapon(FourLevels[i].name).Locked(), GetParam().locked[i]) << FourLevels[i].name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SwapableWeaponLock,
    ::testing::Values(LockCase{"NoLevelManager", std::nullopt, {false, false, false, false}},
                      LockCase{"SavedLevel3", 3, {false, false, false, true}},
                      LockCase{"SavedLevel1", 1, {false, true, true, true}}),
    testing_support::CaseName{});

class SwapableWeaponTest : public ::testing::Test {
protected:
    RosterLevel level{{{"Pistol", 1}, {"Knife", 1, true}}, std::nullopt, false};

    void SetUp() override { level.Open(); }

    game::WeaponAnimEvents& AnimEvents() const {
        return *level.Object("Rig").GetComponent<game::WeaponAnimEvents>();
    }
    game::FiringSystem* FiringOf(const std::string& gun) const {
        return level.Object("Guns/" + gun).GetComponent<game::FiringSystem>();
    }
    static bool Attachability() { return game::SwapableWeaponStorage::Instance->ProjectileAttachability(); }
    // The own active flags written to `object` since the last mark, in order.
    std::vector<bool> ActiveChanges(const std::string& object) {
        std::vector<bool> changes;
        for (const platform::Json& record : level.Records("active")) {
            if (record["object"] == object) {
                changes.push_back(record["value"].get<bool>());
            }
        }
        return changes;
    }
};

// Every weapon hides itself at start, so nothing is in hand and no projectile may stick until a
// swap, even with a weapon of sticking projectiles in the roster.
TEST_F(SwapableWeaponTest, EveryWeaponStartsHiddenAndBeforeTheFirstSwapNothingSticks) {
    EXPECT_FALSE(level.Object("Weapons/Pistol").ActiveSelf());
    EXPECT_FALSE(level.Object("Weapons/Knife").ActiveSelf());
    EXPECT_EQ(AnimEvents().CurrentFiringSystem(), nullptr);
    EXPECT_FALSE(Attachability());
}

// With the knife in hand every projectile of the level may stick; the pistol taken back lets none.
TEST_F(SwapableWeaponTest, TheWeaponInHandDecidesWhetherProjectilesStick) {
    game::EventsManager::Instance->CallSwapWeapon(&level.Weapon("Knife"));
    EXPECT_TRUE(Attachability());
    EXPECT_EQ(AnimEvents().CurrentFiringSystem(), FiringOf("Knife"));
    game::EventsManager::Instance->CallSwapWeapon(&level.Weapon("Pistol"));
    EXPECT_FALSE(Attachability());
    EXPECT_FALSE(level.Object("Weapons/Knife").ActiveSelf());
    EXPECT_FALSE(level.Object("Guns/Knife Model").ActiveSelf());
}

// Swapping to the weapon in hand puts it away and takes it out again, and hands its firing system
// over once more.
TEST_F(SwapableWeaponTest, SwappingToTheWeaponInHandHidesItAndShowsItAgain) {
    game::EventsManager::Instance->CallSwapWeapon(&level.Weapon("Pistol"));
    AnimEvents().SetFiringSystem(nullptr);
    level.Mark();
    game::EventsManager::Instance->CallSwapWeapon(&level.Weapon("Pistol"));
    EXPECT_EQ(ActiveChanges("Weapons/Pistol"), (std::vector<bool>{false, true}));
    EXPECT_EQ(ActiveChanges("Guns/Pistol Model"), (std::vector<bool>{false, true}));
    EXPECT_EQ(AnimEvents().CurrentFiringSystem(), FiringOf("Pistol"));
}

}  // namespace
