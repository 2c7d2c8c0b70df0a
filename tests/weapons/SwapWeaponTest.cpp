/*
 * Checks how the weapon in hand is chosen from a roster of three and how the weapons' models
 * follow. The menu reads the roster, SwapWeapon moves its index, and the choice reaches the rig,
 * whose WeaponAnimEvents holds the current firing system. Tests compare that firing system with
 * the one on the gun of the same name, and read the active flags of weapons and models. The first
 * weapon is in hand only after two frames, so tests that step or hide weapons run those first.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "combat/WeaponAnimEvents.h"
#include "platform/core/SceneObject.h"
#include "platform/io/LoadErrors.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"
#include "ui/SwapWeaponMenu.h"
#include "weapons/FiringSystem.h"
#include "weapons/SwapableWeaponStorage.h"

namespace {

// A roster of three weapons, each with its firing system and one model, the menu that chooses
// among them and the hero's weapon rig that takes the choice in hand. The level is opened on its
// own, so every weapon is available.
constexpr const char* RosterScene = R"({"objects": [
  {"name": "Hub", "components": [{"type": "EventsManager"}]},
  {"id": "rig", "name": "Rig", "components": [
    {"type": "AnimationController", "_animationSet": "animations/Pistol.json"},
    {"type": "WeaponAnimEvents"},
    {"type": "SwapWeaponHandler", "_animEvents": "#rig:WeaponAnimEvents", "_weaponAnimator": "#rig:AnimationController"}]},
  {"id": "guns", "name": "Guns", "children": [
    {"name": "Pistol", "components": [{"type": "BulletFiring", "_launcher": "#guns/Pistol"}]},
    {"name": "Rifle", "components": [{"type": "BulletFiring", "_launcher": "#guns/Rifle"}]},
    {"name": "Carbine", "components": [{"type": "BulletFiring", "_launcher": "#guns/Carbine"}]},
    {"name": "Pistol Model"}, {"name": "Rifle Model"}, {"name": "Carbine Model"}]},
  {"id": "weapons", "name": "Weapons", "components": [
    {"type": "SwapableWeaponStorage", "_weapons": ["#weapons/Pistol:SwapableWeapon",
      "#weapons/Rifle:SwapableWeapon", "#weapons/Carbine:SwapableWeapon"]},
    {"type": "SwapWeaponMenu"}],
   "children": [
    {"name": "Pistol", "components": [{"type": "SwapableWeapon", "_firingSystem": "#guns/Pistol:BulletFiring",
      "_weaponModels": ["#guns/Pistol Model"], "_unlockLevel": 1}]},
    {"name": "Rifle", "components": [{"type": "SwapableWeapon", "_firingSystem": "#guns/Rifle:BulletFiring",
      "_weaponModels": ["#guns/Rifle Model"], "_unlockLevel": 2}]},
    {"name": "Carbine", "components": [{"type": "SwapableWeapon", "_firingSystem": "#guns/Carbine:BulletFiring",
      "_weaponModels": ["#guns/Carbine Model"], "_unlockLevel": 3}]}]}]})";

class SwapWeaponTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;

    void SetUp() override {
        platform::LoadErrors errors;
        // The scene is loaded as a file rather than through LoadObjects, so world.scene has to be
        // set by hand afterwards; Object relies on it.
        ASSERT_TRUE(world.engine->Scenes().LoadFileNow(world.folder.Write("roster.json", RosterScene), errors))
            << errors.Format();
        world.scene = world.engine->Scenes().ActiveScene();
    }

    // The path must exist in the scene, as the found object is dereferenced unchecked.
    platform::SceneObject& Object(const std::string& path) const { return *world.scene->Find(path); }
    // Asking for the base type finds the BulletFiring on the gun. Names match between Guns and
    // Weapons, so one name leads to a weapon, its gun and its model.
    game::FiringSystem* FiringOf(const std::string& gun) const {
        return Object("Guns/" + gun).GetComponent<game::FiringSystem>();
    }
    game::FiringSystem* InHand() const {
        return Object("Rig").GetComponent<game::WeaponAnimEvents>()->CurrentFiringSystem();
    }
    game::SwapWeaponMenu& Menu() const { return *Object("Weapons").GetComponent<game::SwapWeaponMenu>(); }
};

TEST_F(SwapWeaponTest, OneFrameAfterStartTheFirstWeaponOfTheRosterIsInHand) {
    world.Frames(1);
    EXPECT_EQ(InHand(), nullptr) << "the menu reads the roster a frame after its start";
    world.Frames(1);
    EXPECT_EQ(InHand(), FiringOf("Pistol"));
    EXPECT_TRUE(Object("Weapons/Pistol").ActiveSelf());
    EXPECT_TRUE(Object("Guns/Pistol Model").ActiveSelf());
    EXPECT_EQ(Menu().CurrentIndex(), 0);
}

// One step from the first weapon: change is what the menu is given, index and weapon are where it
// must land.
struct StepCase {
    const char* name;
    int change;
    int index;
    const char* weapon;
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const StepCase& step, std::ostream* out) {
    *out << step.name;
}

// SwapWeaponTest already derives from Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class SwapWeaponStep : public SwapWeaponTest, public ::testing::WithParamInterface<StepCase> {};

// A step hides the weapon in hand with its models and shows the chosen one; past either end of the
// roster it wraps around.
TEST_P(SwapWeaponStep, TheChosenWeaponReplacesTheOneInHand) {
    // Puts the Pistol in hand at index 0, the starting point that the expected indices count from.
    world.Frames(2);
    Menu().SwapWeapon(GetParam().change);
    EXPECT_EQ(Menu().CurrentIndex(), GetParam().index);
    EXPECT_EQ(InHand(), FiringOf(GetParam().weapon));
    EXPECT_TRUE(Object(std::string("Weapons/") + GetParam().weapon).ActiveSelf());
    EXPECT_TRUE(Object(std::string("Guns/") + GetParam().weapon + " Model").ActiveSelf());
    // Holds for each row because none of them leads back to the Pistol; a change of 0 or 3 would
    // need other expectations.
    EXPECT_FALSE(Object("Weapons/Pistol").ActiveSelf());
    EXPECT_FALSE(Object("Guns/Pistol Model").ActiveSelf());
}

// With three weapons and a start at 0, a change of -1 wraps to index 2, the same weapon that a
// change of 2 reaches without wrapping.
INSTANTIATE_TEST_SUITE_P(Steps, SwapWeaponStep,
                         ::testing::Values(StepCase{"Forward", 1, 1, "Rifle"}, StepCase{"BackPastTheStart", -1, 2, "Carbine"},
                                           StepCase{"TwoForward", 2, 2, "Carbine"}),
                         testing_support::CaseName{});

// At victory the hero puts every weapon away: the storage hides all models, the one in hand too.
TEST_F(SwapWeaponTest, TheStorageHidesAndShowsEveryWeaponsModels) {
    world.Frames(2);
    // Raising the event reaches the models alone; which weapon is in hand does not change, as the
    // check after the loop shows.
    game::SwapableWeaponStorage::Instance->OnSetWeaponActive.Raise(false);
    for (const char* gun : {"Pistol", "Rifle", "Carbine"}) {
        EXPECT_FALSE(Object(std::string("Guns/") + gun + " Model").ActiveSelf()) << gun;
    }
    EXPECT_TRUE(Object("Weapons/Pistol").ActiveSelf()) << "the weapon in hand stays in hand";
    game::SwapableWeaponStorage::Instance->OnSetWeaponActive.Raise(true);
    // The Rifle is not in hand, so its model showing proves that the event brings back more than
    // the current weapon's model.
    EXPECT_TRUE(Object("Guns/Rifle Model").ActiveSelf());
}

}  // namespace
