/*
 * Checks which key makes a shooting rig fire, and which weapon a roster reports in hand after a
 * shot. RigScene builds the scene text, a test loads it into a fresh engine, and Press feeds one
 * key and runs one frame before the expectations read the scene. Firing shows in the active flag
 * of the first pooled bullet; the weapon in hand shows in the active flags of the roster's
 * children and in the storage's ProjectileAttachability. The storage is reached through its static
 * Instance, so a scene with a roster has to be loaded before it is read.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Keyboard.h"
#include "platform/core/SceneObject.h"
#include "platform/io/LoadErrors.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"
#include "weapons/SwapableWeaponStorage.h"

namespace {

// A hub, one pooled bullet and a rig "Plain" (key D unless `plainKey` names another) whose weapon
// lets nothing stick; with `roster`, a second rig "Sticky" (key K) whose weapon lets its bullets
// stick, and a roster holding both weapons, both authored active (each puts itself away at start).
std::string RigScene(const std::string& plainKey, bool roster) {
    // An empty plainKey leaves the field out of the JSON altogether, so the rig falls back to its
    // default key; "K" inserts , "_key": "K" after the _fs value.
    const std::string key = plainKey.empty() ? "" : R"(, "_key": ")" + plainKey + "\"";
    // The result is a bare run of objects without the surrounding brackets, so a caller can append
    // further objects after a comma or wrap it into a whole file.
    std::string objects = R"(
        {"name": "Events", "components": [{"type": "EventsManager"}]},
        {"name": "Bullets", "components": [{"type": "BulletPool", "_prefab": "templates/Bullet.json"}],
         "children": [{"template": "templates/Bullet.json", "name": "Bullet 1"},
                      {"template": "templates/Bullet.json", "name": "Bullet 2"}]},
        {"id": "plain", "name": "Plain", "position": [0, 1, 0],
         "components": [{"type": "BulletFiring", "_launcher": "#plain"},
                        {"type": "ShootTest", "_fs": "#plain:BulletFiring")" + key + "}]}";
    if (roster) {
        objects += R"(,
        {"id": "sticky", "name": "Sticky", "position": [3, 1, 0],
         "components": [{"type": "BulletFiring", "_launcher": "#sticky", "_attachableProjectiles": true},
                        {"type": "ShootTest", "_fs": "#sticky:BulletFiring", "_key": "K"}]},
        {"id": "roster", "name": "Roster",
         "components": [{"type": "SwapableWeaponStorage",
                         "_weapons": ["#roster/Plain:SwapableWeapon", "#roster/Sticky:SwapableWeapon"]}],
         "children": [{"name": "Plain", "components": [{"type": "SwapableWeapon", "_firingSystem": "#plain:BulletFiring"}]},
                      {"name": "Sticky", "components": [{"type": "SwapableWeapon", "_firingSystem": "#sticky:BulletFiring"}]}]})";
    }
    return objects;
}

// The frame has to follow the press, since the rig reacts to the key only while the engine runs a
// frame. The key is not released here.
void Press(testing_support::GameTestEngine& world, platform::Key key) {
    world.engine->GetKeyboard().Press(key);
    world.Frames(1);
}

struct KeyCase {
    const char* name;
    const char* authored;  // the rig's `_key`, empty for none
    platform::Key pressed;
    bool fires;
};

// Each case loads a rig with its authored key, presses one key and looks for a bullet.
class ShootTestKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ShootTestKeys, FireOnlyWhenTheRigsOwnKeyWentDown) {
    testing_support::GameTestEngine world;
    platform::Scene& scene = world.LoadObjects(RigScene(GetParam().authored, false));
    Press(world, GetParam().pressed);
    // The first bullet stands for the shot: the pool keeps it switched off until the rig fires.
    EXPECT_EQ(scene.Find("Bullets/Bullet 1")->ActiveSelf(), GetParam().fires);
}

// D and K are each tried as the rig's own key and as a foreign one, so a rig that fired on
// whatever key went down would fail two rows. The digit row shows that the name "7" stands for
// Digit7.
INSTANTIATE_TEST_SUITE_P(ShootTest, ShootTestKeys,
                         ::testing::Values(KeyCase{"UnauthoredFiresOnD", "", platform::Key::D, true},
                                           KeyCase{"UnauthoredIgnoresK", "", platform::Key::K, false},
                                           KeyCase{"AuthoredKFiresOnK", "K", platform::Key::K, true},
                                           KeyCase{"AuthoredKIgnoresD", "K", platform::Key::D, false},
                                           KeyCase{"AuthoredDigit", "7", platform::Key::Digit7, true}),
                         testing_support::CaseName());

TEST(ShootTest, AKeyNoInputScriptNamesIsALoadErrorOfTheFile) {
    testing_support::GameTestEngine world;
    // LoadFileNow reads a complete scene file, so the object list is wrapped in an "objects" array
    // here. "Trigger" is an ordinary string to the JSON parser and is refused only as a key name.
    const auto file = world.folder.Write("rigs.json", R"({"objects": [)" + RigScene("Trigger", false) + "]}");
    platform::LoadErrors errors;
    EXPECT_FALSE(world.engine->Scenes().LoadFileNow(file, errors));
    // The report has to name both the file and the rule that was broken, so that an author can
    // find the mistake.
    const std::string report = errors.Format();
    EXPECT_NE(report.find("rigs.json"), std::string::npos) << report;
    EXPECT_NE(report.find("the key is one of the key names of input scripts"), std::string::npos) << report;
}

// Each rig takes its own weapon in hand as it fires, so the roster answers for the weapon that shot.
TEST(ShootTest, FiringTakesTheRigsWeaponInHandAndPutsTheOthersAway) {
    testing_support::GameTestEngine world;
    platform::Scene& scene = world.LoadObjects(RigScene("", true));
    game::SwapableWeaponStorage* storage = game::SwapableWeaponStorage::Instance;
    ASSERT_NE(storage, nullptr);
    ASSERT_FALSE(storage->ProjectileAttachability()) << "every weapon starts put away";

    Press(world, platform::Key::D);
    // The plain weapon answers false just as an empty hand does, so the two active flags below are
    // what prove that it was taken in hand.
    EXPECT_FALSE(storage->ProjectileAttachability());
    EXPECT_TRUE(scene.Find("Roster/Plain")->ActiveSelf());
    EXPECT_FALSE(scene.Find("Roster/Sticky")->ActiveSelf());

    Press(world, platform::Key::K);
    EXPECT_TRUE(storage->ProjectileAttachability());
    EXPECT_FALSE(scene.Find("Roster/Plain")->ActiveSelf());
    EXPECT_TRUE(scene.Find("Roster/Sticky")->ActiveSelf());
    // This path is the rig at the top of the scene, not the roster's child of the same name that
    // was checked just above.
    EXPECT_TRUE(scene.Find("Sticky")->ActiveSelf()) << "the rigs themselves stay out";
}

// A rig whose weapon is not in the roster leaves the roster as it was: the sticky weapon in hand.
TEST(ShootTest, ARigOutsideTheRosterLeavesItAlone) {
    testing_support::GameTestEngine world;
    platform::Scene& scene = world.LoadObjects(RigScene("", true) + R"(,
        {"id": "loose", "name": "Loose", "position": [-3, 1, 0],
         "components": [{"type": "BulletFiring", "_launcher": "#loose"},
                        {"type": "ShootTest", "_fs": "#loose:BulletFiring", "_key": "L"}]})");
    // The sticky weapon goes in hand first because its answer is true; had the loose rig emptied
    // the hand or picked the plain weapon, the answer would drop to false.
    Press(world, platform::Key::K);
    Press(world, platform::Key::L);
    EXPECT_FALSE(scene.Find("Roster/Plain")->ActiveSelf());
    EXPECT_TRUE(scene.Find("Roster/Sticky")->ActiveSelf());
    EXPECT_TRUE(game::SwapableWeaponStorage::Instance->ProjectileAttachability());
}

}  // namespace
