/*
 * Checks what the events of the weapon animations do to the attack controller's flags, the two
 * firing systems, the knife's layer and the hub. The fixture writes a small scene, loads it and
 * runs one frame. From there a test either starts the game and lets the animation raise the
 * events, or calls the event methods directly. Shots end up in the RecordingFiring components,
 * where their number and directions are read back. A test that expects a shot from the main weapon
 * has to call SetFiringSystem first, since the scene wires only the left pistol.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/PlayerAttackController.h"
#include "combat/WeaponAnimEvents.h"
#include "flow/EventsManager.h"
#include "platform/anim/AnimationController.h"
#include "support/GameTestEngine.h"
#include "support/VectorExpectations.h"
#include "weapons/FiringSystem.h"

namespace {

using testing_support::ExpectNear;

// A firing system that keeps the directions it was fired in.
class RecordingFiring : public game::FiringSystem {
public:
    // One entry per FireLogic call, in firing order, so the size is also the number of shots.
    std::vector<platform::Vec3> shots;

protected:
    void FireLogic(platform::Vec3 direction) override { shots.push_back(direction); }
};

// The hero's weapon rig on the weapon animation fixture: the animation's events reach the events
// component on the controller's object. The main weapon's muzzle is at (3, 0, 4), the left
// pistol's at (0, 0, -2); no shot has been aimed, so the aim point is the world origin.
class WeaponAnimEventsTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world{STILLSHOT_TEST_FIXTURES "/combat"};
    int startsMoving = 0;
    platform::EventConnection startMoving;

    void SetUp() override {
        // The scene names this type by a string, so it has to be registered before the file is
        // loaded.
        world.engine->Types().Register<RecordingFiring, game::FiringSystem>("RecordingFiring");
        const auto file = world.folder.Write("rig.json", R"({"objects": [
          {"name": "Hub", "components": [{"type": "EventsManager"}]},
          {"id": "hero", "name": "Hero", "components": [{"type": "PlayerAttackController"}]},
          {"id": "main", "name": "Main", "components": [{"type": "RecordingFiring", "_launcher": "#mainMuzzle"}]},
          {"id": "mainMuzzle", "name": "Main Muzzle", "position": [3, 0, 4]},
          {"id": "pistol", "name": "Pistol", "components": [{"type": "RecordingFiring", "_launcher": "#pistolMuzzle"}]},
          {"id": "pistolMuzzle", "name": "Pistol Muzzle", "position": [0, 0, -2]},
          {"id": "knife", "name": "Knife", "layer": 8},
          {"name": "Weapon", "components": [
            {"type": "AnimationController", "_animationSet": "Weapon.json"},
            {"type": "WeaponAnimEvents", "_attackController": "#hero", "_leftPistol": "#pistol",
             "_mainKnife": "#knife"}]}]})");
        platform::LoadErrors errors;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the accessors below
        // never dereference objects of a scene that did not load.
        ASSERT_TRUE(world.engine->Scenes().LoadFileNow(file, errors)) << errors.Format();
        world.Frames(1);
        // The hub comes from the loaded scene, so Instance can be used only after the load.
        startMoving = game::EventsManager::Instance->OnStartMoving.Subscribe([this] { ++startsMoving; });
    }

    // The result is dereferenced unchecked: the path has to name an object of the scene written
    // above.
    platform::SceneObject& Find(const std::string& path) const {
        return *world.engine->Scenes().ActiveScene()->Find(path);
    }
    game::PlayerAttackController& Attack() const {
        return *Find("Hero").GetComponent<game::PlayerAttackController>();
    }
    game::WeaponAnimEvents& Events() const { return *Find("Weapon").GetComponent<game::WeaponAnimEvents>(); }
    RecordingFiring& Main() const { return *Find("Main").GetComponent<RecordingFiring>(); }
    RecordingFiring& Pistol() const { return *Find("Pistol").GetComponent<RecordingFiring>(); }
    platform::AnimationController& Animator() const {
        return *Find("Weapon").GetComponent<platform::AnimationController>();
    }
};

TEST_F(WeaponAnimEventsTest, TheGameStartPlaysTheIntroWhoseEventsShowTheKnifeAndSetTheHeroOff) {
    // Half a second without a start leaves the animation in its first state.
    world.Frames(30);
    EXPECT_EQ(Animator().CurrentState(), "Hidden");
    EXPECT_EQ(startsMoving, 0);

    game::EventsManager::Instance->StartGame();
    world.Frames(12);  // 0.2 s of the intro: past the knife's event, short of its end
    EXPECT_EQ(Animator().CurrentState(), "Intro");
    EXPECT_EQ(Find("Knife").Layer(), game::WeaponAnimEvents::ShownKnifeLayer);
    EXPECT_EQ(startsMoving, 0);

    // 36 frames, or 0.6 s, after the start the intro is over and has set the hero off exactly
    // once.
    world.Frames(24);
    EXPECT_EQ(startsMoving, 1);
    EXPECT_TRUE(Attack().ReadyToShoot());
    EXPECT_FALSE(Attack().WeaponReloading());
}

TEST_F(WeaponAnimEventsTest, TheFireAnimationFiresBothWeaponsTowardTheAimPointAndCyclesTheFlags) {
    Events().SetFiringSystem(&Main());
    game::EventsManager::Instance->StartGame();
    // More than the 36 frames after which the intro test finds the hero ready to shoot.
    world.Frames(40);
    ASSERT_TRUE(Attack().ReadyToShoot());

    Animator().SetTrigger("Fire");
    // The flags change before the shot: one frame in, the weapon counts as reloading though
    // nothing has been fired yet.
    world.Frames(1);
    EXPECT_FALSE(Attack().ReadyToShoot());
    EXPECT_TRUE(Attack().WeaponReloading());
    EXPECT_TRUE(Main().shots.empty());

    world.Frames(3);
    // Fatal, because the first element is read below.
    ASSERT_EQ(Main().shots.size(), 1u);
    ASSERT_EQ(Pistol().shots.size(), 1u);
    // From each muzzle toward the world origin, as unit vectors.
    ExpectNear(Main().shots[0], {-0.6f, 0.0f, -0.8f});
    // The pistol's offset to the origin is (0, 0, 2), which over its length 2 gives (0, 0, 1); the
    // main muzzle's (-3, 0, -4) is divided by 5.
    ExpectNear(Pistol().shots[0], {0.0f, 0.0f, 1.0f});

    world.Frames(12);
    EXPECT_FALSE(Attack().WeaponReloading());
    EXPECT_TRUE(Attack().ReadyToShoot());
    // Still one shot after the whole cycle, so one trigger does not fire twice.
    EXPECT_EQ(Main().shots.size(), 1u);
}

TEST_F(WeaponAnimEventsTest, BeforeTheFirstSwapTheMainWeaponReleasesNothingWhileThePistolStillFires) {
    // SetFiringSystem is left out on purpose: Fire then has no main weapon to use and must return
    // quietly.
    Events().Fire();
    Events().LeftPistolShot();
    EXPECT_TRUE(Main().shots.empty());
    EXPECT_EQ(Pistol().shots.size(), 1u);
}

TEST_F(WeaponAnimEventsTest, AnAimPointOnTheLauncherFiresWithAZeroDirection) {
    // Aim point minus muzzle is now the zero vector, which has no unit length form. The shot must
    // still be released, with exact zeros and no NaN from a division by zero.
    Find("Main Muzzle").GetTransform().SetPosition(Attack().AimPoint());
    Events().SetFiringSystem(&Main());
    Events().Fire();
    ASSERT_EQ(Main().shots.size(), 1u);
    EXPECT_EQ(Main().shots[0], platform::Vec3(0.0f));
}

TEST_F(WeaponAnimEventsTest, TheKnifeOnlyEverMovesToTheShownLayer) {
    Events().EnableKnife();
    // Puts the knife back on its first layer by hand, so that a change made by the next two events
    // would show.
    Find("Knife").SetLayer(8);
    Events().DisableFireAbility();
    Events().DisableReloading();
    EXPECT_EQ(Find("Knife").Layer(), 8);
    Events().EnableKnife();
    // A second call must leave the knife shown; a toggle would fail here.
    Events().EnableKnife();
    EXPECT_EQ(Find("Knife").Layer(), game::WeaponAnimEvents::ShownKnifeLayer);
}

}  // namespace
