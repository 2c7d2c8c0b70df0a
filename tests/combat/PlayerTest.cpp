/*
 * Checks the hero's Player against the hub's events: what it shows at the start, how it counts
 * kills, and what it does on death, defeat and victory. LevelObjects turns a Level into scene
 * text, and PlayerTest::Load puts it into the engine, finds the player and the hub and begins to
 * record defeats. Tests then raise events on the hub or call the player directly, step frames
 * where something takes time, and read the resulting objects and animation triggers. The last
 * suite loads broken scenes to check the references a Player cannot do without.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "camera/DeathCameraController.h"
#include "combat/Player.h"
#include "flow/EventsManager.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/EventConnection.h"
#include "platform/engine/Engine.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"
#include "support/VectorExpectations.h"
#include "weapons/SwapableWeaponStorage.h"

namespace {

using game::Player;
using platform::AnimationController;
using platform::Vec3;
using Json = nlohmann::ordered_json;
using ::testing::Contains;

// Every reference of the hero's Player, as the fixture scene names them.
Json PlayerComponent() {
    // A reference starts with an object's id, may go on along child names and ends with the
    // component type; without a type it means the object itself. Returned by value, so a test can
    // erase one key and leave the others intact.
    return Json{{"type", "Player"},
                {"_ragdoll", "#hero/Body:RagdollController"},
                {"_bodyAnimator", "#hero/Body:AnimationController"},
                {"_weaponCamera", "#weaponCamera:Camera"},
                {"_fpGun", "#gun:AnimationController"},
                {"_glasses", "#hero/Body/Glasses"},
                {"_viewAnimator", "#hero/View:AnimationController"},
                {"_deathViewPoint", "#hero/Death View Point"},
                {"_deathCameraController", "#deathCamera:DeathCameraController"},
                {"_spiralCameraController", "#rig:SpiralCameraContoller"},
                {"_wpHandler", "#hero:WaypointsHandler"}};
}

// The parts of the scene that tests vary. The defaults give a hero on a floor waypoint with all
// references set and neither optional object.
struct Level {
    std::string surface = "Floor";  // of the waypoint the hero stands on
    bool levelManager = false;
    bool weaponStorage = false;
    Json player = PlayerComponent();
};

// A hub, one waypoint, the hero with a primitive body (pitched, turned and rolled, glasses off as
// authored), its first-person view, a death camera and an orbit rig whose flights land in one step
// down to half speed.
std::string LevelObjects(const Level& level) {
    // The hero has to stay the third object with Player as its second component, because the
    // required-field test expects exactly that path in its error. The glasses are authored off and
    // the body tilted, so the start's corrections can be seen.
    std::string objects = R"(
        {"name": "Hub", "components": [{"type": "EventsManager"}]},
        {"name": "Start", "id": "start", "position": [0, 0, 5],
         "components": [{"type": "Waypoint", "_surface": ")" +
                          level.surface + R"("}]},
        {"name": "Hero", "id": "hero", "components": [
            {"type": "WaypointsHandler", "_startWaypoint": "#start"}, )" +
                          level.player.dump() + R"(],
         "children": [
            {"name": "Body", "position": [0.25, -1.5, 0.5], "rotation": [20, 30, 10], "components": [
                {"type": "AnimationController", "_animationSet": "animations/HeroBody.json"},
                {"type": "RagdollController", "_animator": "#hero/Body:AnimationController"}],
             "children": [{"name": "Glasses", "active": false}]},
            {"name": "View", "components": [{"type": "AnimationController"}]},
            {"name": "Death View Point", "position": [0, 3, -4]}]},
        {"name": "Death Camera", "id": "deathCamera", "components": [{"type": "DeathCameraController"}]},
        {"name": "Camera Rig", "id": "rig", "components": [
            {"type": "SpiralCameraContoller", "_axisSpeed": 120, "_cameraSpeed": 120, "_cameraAxis": "#pivot",
             "_winCameraPosition": "#winCamera", "_raisedCameraPosition": "#raisedCamera",
             "_defaultCameraPosition": "#defaultCamera", "_winAxisRotation": "#winAxis",
             "_raisedAxisRotation": "#raisedAxis",
             "_defaultAxisRotation": "#defaultAxis"}],
         "children": [
            {"name": "Pivot", "id": "pivot", "children": [
                {"name": "Main Camera", "id": "mainCamera", "components": [{"type": "Camera", "_mainCamera": true}],
                 "children": [
                    {"name": "Weapon Camera", "id": "weaponCamera", "components": [{"type": "Camera"}],
                     "children": [{"name": "Gun", "id": "gun", "components": [{"type": "AnimationController"}]}]}]}]},
            {"name": "Raised Camera", "id": "raisedCamera", "position": [0, 10, -10]},
            {"name": "Raised Axis", "id": "raisedAxis"},
            {"name": "Default Camera", "id": "defaultCamera", "position": [0, 1.6, 0]},
            {"name": "Default Axis", "id": "defaultAxis"},
            {"name": "Win Camera", "id": "winCamera", "position": [0, 2, 6]},
            {"name": "Win Axis", "id": "winAxis", "rotation": [0, 180, 0]}]})";
    if (level.levelManager) {
        // Launched on its own, without a build list: its start asks for a scene that is not there.
        objects += R"(, {"name": "Manager", "components": [{"type": "LevelManager"}]})";
    }
    // Optional objects go at the end, where they do not shift the indices of those before them.
    if (level.weaponStorage) {
        objects += R"(, {"name": "Weapons", "components": [{"type": "SwapableWeaponStorage"}]})";
    }
    return objects;
}

// Loading is left to each test instead of the constructor, because many tests change the Level
// first.
class PlayerTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;
    platform::Scene* scene = nullptr;
    Player* player = nullptr;
    game::EventsManager* hub = nullptr;
    // The delay of each defeat heard, in order; its size tells how often the event was raised.
    std::vector<float> defeats;
    platform::EventConnection heardDefeat;

    void Load(const Level& level = {}) {
        scene = &world.LoadObjects(LevelObjects(level));
        player = scene->Find("Hero")->GetComponent<Player>();
        hub = scene->Find("Hub")->GetComponent<game::EventsManager>();
        // A failed assertion returns from Load alone and not from the test that called it.
        ASSERT_NE(player, nullptr);
        // Makes the fixture itself a subscriber of OnDefeat, which matters to the test that counts
        // subscriptions.
        heardDefeat = hub->OnDefeat.Subscribe([this](float delay) { defeats.push_back(delay); });
    }

    // Expects the path to exist: the result of the search is dereferenced unchecked.
    platform::SceneObject& Object(std::string_view path) const { return *scene->Find(path); }
    platform::SceneObject& Body() const { return Object("Hero/Body"); }
    platform::SceneObject& Gun() const { return Object("Camera Rig/Pivot/Main Camera/Weapon Camera/Gun"); }
    platform::SceneObject& WeaponCamera() const {
        return Object("Camera Rig/Pivot/Main Camera/Weapon Camera");
    }
    AnimationController& Animator(std::string_view path) const {
        return *Object(path).GetComponent<AnimationController>();
    }
};

// Before the game starts the hero is on show, so the body is visible and animated while the
// first-person camera is off.
TEST_F(PlayerTest, AtStartTheShowcaseBodyStandsLevelWithItsGlassesAndTheWeaponCameraIsOff) {
    Load();
    EXPECT_FALSE(WeaponCamera().ActiveSelf());
    EXPECT_TRUE(Body().ActiveSelf());
    EXPECT_TRUE(Object("Hero/Body/Glasses").ActiveSelf());
    EXPECT_TRUE(Animator("Hero/Body").Enabled());
    // Only the pitch is cleared: the heading and the roll stay.
    testing_support::ExpectNear(Body().GetTransform().EulerAngles(), Vec3(0, 30, 10), 1e-3f,
                                "body's Euler angles");
    EXPECT_EQ(player->KillCount(), 0);
}

// The exact reverse of the showcase: from here on the hero is seen from the inside.
TEST_F(PlayerTest, TheStartOfTheGameHidesTheBodyAndSwitchesTheWeaponCameraOn) {
    Load();
    hub->StartGame();
    EXPECT_FALSE(Body().ActiveSelf());
    EXPECT_TRUE(WeaponCamera().ActiveSelf());
}

// The scene holds no enemy at all; the count follows the hub's event and nothing else.
TEST_F(PlayerTest, EveryEnemyDeathCounts) {
    Load();
    for (int i = 0; i < 3; ++i) {
        hub->EnemyDeathAction();
    }
    EXPECT_EQ(player->KillCount(), 3);
}

TEST_F(PlayerTest, TheCombatBodyStandsFrozenWithoutGlassesAndLevel) {
    Load();
    // Hides the body first, so finding it active below is the work of ActivateCombatBody.
    hub->StartGame();
    // A new tilt, different from the authored one, shows that the pitch is cleared again on
    // activation: (-15, 200, 5) becomes (0, 200, 5).
    Body().GetTransform().SetEulerAngles({-15, 200, 5});
    player->ActivateCombatBody();
    EXPECT_TRUE(Body().ActiveSelf());
    EXPECT_FALSE(Object("Hero/Body/Glasses").ActiveSelf());
    EXPECT_FALSE(Animator("Hero/Body").Enabled());
    testing_support::ExpectNear(Body().GetTransform().EulerAngles(), Vec3(0, 200, 5), 1e-3f,
                                "body's Euler angles");
}

// The hero looks up at an enemy: the view pitches the whole hero about its feet, lowering the body
// behind the pivot into the floor; the combat body stands back at the height of the feet.
TEST_F(PlayerTest, TheCombatBodyStandsAtTheHeightOfTheHerosFeetWhateverTheViewsPitch) {
    Load();
    hub->StartGame();
    platform::Transform& hero = Object("Hero").GetTransform();
    // Feet at a height of 2, with the pitch that an upward look gives the whole hero.
    hero.SetPosition({0, 2, 5});
    hero.SetEulerAngles({-18, 30, 0});
    const Vec3 before = Body().GetTransform().Position();
    ASSERT_GT(std::abs(before.y - 2.0f), 0.1f) << "the pitched hero carries the body off its feet";
    player->ActivateCombatBody();
    const Vec3 after = Body().GetTransform().Position();
    // The height alone is corrected, to that of the hero's own position; x and z stay where the
    // pitched hero had carried the body.
    EXPECT_FLOAT_EQ(after.y, 2.0f);
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.z, before.z);
}

struct BodyPlaceCase {
    const char* name;
    const char* surface;
    Vec3 localPosition;  // of the body afterwards; the hero stands at the waypoint (0, 0, 5)
};

// Takes the parameter through the interface class, because PlayerTest already brings the
// framework's test base with it.
class PlayerBodyPlaceTest : public PlayerTest, public ::testing::WithParamInterface<BodyPlaceCase> {};

TEST_P(PlayerBodyPlaceTest, MovesTheBodyOffTheWallAndReturnsWhereItStands) {
    const BodyPlaceCase& c = GetParam();
    Level level;
    level.surface = c.surface;
    Load(level);
    // The call does more than its name says: it moves the body according to the surface and then
    // returns the place in world space.
    const Vec3 place = player->GetBodyPlace();
    EXPECT_EQ(Body().GetTransform().LocalPosition(), c.localPosition);
    EXPECT_EQ(place, Body().GetTransform().Position());
    // The hero stands unrotated at (0, 0, 5), so world and local place differ by exactly that:
    // (-1, -1.5, 0) on a right wall gives (-1, -1.5, 5).
    EXPECT_EQ(place, c.localPosition + Vec3(0, 0, 5));
}

// The floor leaves the authored place alone. The walls put the body one unit to either side and
// clear its depth, while the height of -1.5 stays.
INSTANTIATE_TEST_SUITE_P(Surfaces, PlayerBodyPlaceTest,
                         ::testing::Values(BodyPlaceCase{"Floor", "Floor", {0.25f, -1.5f, 0.5f}},
                                           BodyPlaceCase{"WallRight", "WallRight", {-1, -1.5f, 0}},
                                           BodyPlaceCase{"WallLeft", "WallLeft", {1, -1.5f, 0}}),
                         testing_support::CaseName());

TEST_F(PlayerTest, DyingStopsTheViewDropsTheGunFollowsTheDeathViewAndRaisesDefeatOnce) {
    Load();
    hub->StartGame();
    // Noted before the death, so the camera's later place is measured against where the mark stood
    // at that moment.
    const Vec3 viewPoint = Object("Hero/Death View Point").GetTransform().Position();
    platform::Transform& mainCamera = Object("Camera Rig/Pivot/Main Camera").GetTransform();
    const float distanceBefore = glm::distance(mainCamera.Position(), viewPoint);
    // As every caller does: only a living target is killed.
    for (int hit = 0; hit < 2; ++hit) {
        if (!player->IsDead()) {
            player->Die();
        }
    }
    EXPECT_TRUE(player->IsDead());
    EXPECT_FALSE(Animator("Hero/View").Enabled());
    // A death takes the gun's object away at once, whereas a defeat alone just starts its hiding
    // animation.
    EXPECT_FALSE(Gun().ActiveSelf());
    EXPECT_FALSE(Animator("Hero/Body").Enabled()) << "the ragdoll has taken over the body";
    // One entry means one defeat, raised by the death itself with a delay of 4 seconds.
    EXPECT_EQ(defeats, std::vector<float>{4.0f});
    EXPECT_TRUE(Animator("Camera Rig/Pivot/Main Camera/Weapon Camera/Gun").IsTriggerSet("Hide"));
    auto* deathCamera = Object("Death Camera").GetComponent<game::DeathCameraController>();
    EXPECT_TRUE(deathCamera->AttachCoroutine()->IsProcessing());
    // Half a second is enough for the camera to close more than 99% of the distance.
    world.Frames(30);
    EXPECT_LT(glm::distance(mainCamera.Position(), viewPoint), distanceBefore * 0.01f)
        << "the main camera glides to the death view point";
}

// A level can also be lost with the hero unharmed. The player then puts the gun away through its
// animation, but stays alive and keeps the gun's object.
TEST_F(PlayerTest, AnyDefeatHidesTheGunAndLeavesTheHeroAlive) {
    Load();
    hub->EnableDefeat(2.0f);
    EXPECT_TRUE(Animator("Camera Rig/Pivot/Main Camera/Weapon Camera/Gun").IsTriggerSet("Hide"));
    EXPECT_FALSE(player->IsDead());
    EXPECT_TRUE(Gun().ActiveSelf());
}

struct VictoryCase {
    const char* name;
    bool levelManager;
    float timeScale;
    // 0.6 s at full speed are 0.6 × 60 = 36 frames. At half speed each frame brings half as much,
    // so 72.
    int hideFrames;  // frames of 1/60 s until 0.6 s of scaled time have passed
};

class PlayerVictoryTest : public PlayerTest, public ::testing::WithParamInterface<VictoryCase> {};

TEST_P(PlayerVictoryTest, SavesWhereItCanHidesTheGunThenCelebratesOnTheWayToTheWinPose) {
    const VictoryCase& c = GetParam();
    Level level;
    level.levelManager = c.levelManager;
    Load(level);
    hub->StartGame();
    // Set before the victory, so the whole wait passes at this scale.
    world.engine->GetTime().SetTimeScale(c.timeScale);
    AnimationController& gun = Animator("Camera Rig/Pivot/Main Camera/Weapon Camera/Gun");
    AnimationController& body = Animator("Hero/Body");

    hub->EnableVictory(2.4f);
    platform::PreferenceStore& prefs = world.engine->Prefs();
    // Progress is saved by way of the level manager; without one the key is not written, and the
    // celebration still has to run.
    EXPECT_EQ(prefs.HasKey("CurrentLevel"), c.levelManager);
    if (c.levelManager) {
        EXPECT_EQ(prefs.GetInt("CurrentLevel", 0), 2);
    }
    EXPECT_TRUE(gun.IsTriggerSet("Hide"));

    // Stops one frame short of the wait. Together with the single frame below this pins the change
    // to one exact frame, neither earlier nor later.
    world.Frames(c.hideFrames - 1);
    EXPECT_TRUE(Gun().ActiveSelf());
    EXPECT_FALSE(Body().ActiveSelf());
    EXPECT_TRUE(WeaponCamera().ActiveSelf());

    // The flight lands in its first step, which starts the begin action at once.
    world.Frames(1);
    EXPECT_FALSE(Gun().ActiveSelf());
    EXPECT_FALSE(WeaponCamera().ActiveSelf());
    EXPECT_TRUE(Body().ActiveSelf());
    EXPECT_TRUE(Object("Hero/Body/Glasses").ActiveSelf());
    EXPECT_TRUE(body.Enabled());
    EXPECT_EQ(body.CurrentState(), "Celebrate")
        << "the trigger took effect in the same frame's animation update";
    testing_support::ExpectNear(Object("Camera Rig/Pivot/Main Camera").GetTransform().LocalPosition(),
                                Vec3(0, 2, 6), 1e-5f, "main camera");

    // Lets the coroutines finish. One left running would go on acting on the scene after the
    // celebration.
    world.Frames(2);
    EXPECT_EQ(world.engine->Routines().RunningCount(), 0u) << "both actions and the victory routine ended";
}

INSTANTIATE_TEST_SUITE_P(Runs, PlayerVictoryTest,
                         ::testing::Values(VictoryCase{"WithLevelManager", true, 1.0f, 36},
                                           VictoryCase{"OnItsOwn", false, 1.0f, 36},
                                           VictoryCase{"InSlowMotion", false, 0.5f, 72}),
                         testing_support::CaseName());

TEST_F(PlayerTest, TheCheerPlaysOnceAndTheBodyGoesBackToIdle) {
    Load();
    hub->EnableVictory(2.4f);
    // The 36 frames of the wait and two more, so the celebration is under way. The game was never
    // started here, and the body celebrates all the same.
    world.Frames(38);
    AnimationController& body = Animator("Hero/Body");
    ASSERT_EQ(body.CurrentState(), "Celebrate");
    // One second is enough for the cheer to run out. Had the trigger stayed set, the body would be
    // back in its celebration instead of idle.
    world.Frames(60);
    EXPECT_EQ(body.CurrentState(), "Idle");
}

struct StorageCase {
    const char* name;
    bool storage;
    bool listener;
    // The values the listener should get: a single false, which hides the weapons, or nothing
    // where nobody listens.
    std::vector<bool> heard;
};

class PlayerWeaponStorageTest : public PlayerTest, public ::testing::WithParamInterface<StorageCase> {};

TEST_P(PlayerWeaponStorageTest, TheVictoryHidesEveryWeaponThatListens) {
    const StorageCase& c = GetParam();
    Level level;
    level.weaponStorage = c.storage;
    Load(level);
    std::vector<bool> heard;
    platform::EventConnection listening;
    // The storage's instance is used directly here, so a case may ask for a listener only together
    // with a storage.
    if (c.listener) {
        listening = game::SwapableWeaponStorage::Instance->OnSetWeaponActive.Subscribe(
            [&heard](bool active) { heard.push_back(active); });
    }
    hub->StartGame();
    hub->EnableVictory(2.4f);
    // Goes past the 36 frames of the wait, after which the weapons are hidden.
    world.Frames(40);
    EXPECT_EQ(heard, c.heard);
    EXPECT_TRUE(Body().ActiveSelf()) << "the celebration goes on without a storage or its listeners";
    EXPECT_FALSE(WeaponCamera().ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Rosters, PlayerWeaponStorageTest,
                         ::testing::Values(StorageCase{"Listened", true, true, {false}},
                                           StorageCase{"NoListener", true, false, {}},
                                           StorageCase{"NoStorage", false, false, {}}),
                         testing_support::CaseName());

TEST_F(PlayerTest, LeavingTheSceneEndsItsFourSubscriptions) {
    Load();
    // The hub has to outlive the scene change, or its counters could not be read afterwards.
    world.engine->Scenes().KeepAcrossLoads(Object("Hub"));
    // Shows that a subscription existed, so the zero below is not trivially true.
    ASSERT_EQ(hub->OnVictory.SubscriberCount(), 1u);
    // The fixture listens to defeats too and would keep that count from reaching zero.
    heardDefeat.Disconnect();
    // Replaces the scene and with it the hero, while the kept hub goes on living with whatever
    // subscriptions were not ended.
    world.engine->Scenes().LoadEmpty();
    EXPECT_EQ(hub->OnEnemyDie.SubscriberCount(), 0u);
    EXPECT_EQ(hub->OnStartGame.SubscriberCount(), 0u);
    EXPECT_EQ(hub->OnVictory.SubscriberCount(), 0u);
    EXPECT_EQ(hub->OnDefeat.SubscriberCount(), 0u);
}

// Not built on PlayerTest, whose Load expects the scene to come up; here the load has to fail.
class PlayerRequiredFieldTest : public ::testing::TestWithParam<const char*> {};

TEST_P(PlayerRequiredFieldTest, ASceneWithoutTheReferenceIsRefusedNamingIt) {
    testing_support::GameTestEngine world;
    Level level;
    level.player.erase(GetParam());
    // Written to a real file, because the error has to name the file as well as the place inside
    // it.
    const auto file = world.folder.Write("scene.json", "{\"objects\": [" + LevelObjects(level) + "]}");
    platform::LoadErrors errors;
    EXPECT_FALSE(world.engine->Scenes().LoadFileNow(file, errors));
    std::vector<std::string> lines;
    for (const platform::LoadError& error : errors.All()) {
        lines.push_back(error.Format());
    }
    // Hub, waypoint, hero: the hero is object 2, and Player follows the waypoints handler as
    // component 1. The check looks for this line among all the errors, so further ones do not
    // break it.
    EXPECT_THAT(lines, Contains(file.string() + ": /objects/2/components/1: 'Player' needs its field '" +
                                GetParam() + "'"));
}

INSTANTIATE_TEST_SUITE_P(References, PlayerRequiredFieldTest,
                         ::testing::Values("_ragdoll", "_bodyAnimator", "_weaponCamera", "_fpGun", "_glasses",
                                           "_viewAnimator", "_deathViewPoint", "_deathCameraController",
                                           "_spiralCameraController", "_wpHandler"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Skips the leading underscore of the field, so "_ragdoll" gives a
                             // test named ragdoll.
                             return std::string(info.param + 1);
                         });

}  // namespace
