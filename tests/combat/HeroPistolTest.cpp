/*
 * Plays the shipped hero's pistol through raising, firing, reloading, lowering and hiding, and
 * checks the animation states and the real time each step takes. SetUp swaps the rig's firing
 * system for one that merely counts, so a shot shows up as a number and no bullet is needed. The
 * combat tests must first call StartCombat and wait until the attack controller is ready to shoot;
 * the hide test starts straight from the idle state. Waits have a time limit, so the checks after
 * them decide whether the awaited thing really happened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/ICallCombat.h"
#include "characters/Target.h"
#include "combat/PlayerAttackController.h"
#include "combat/WeaponAnimEvents.h"
#include "flow/EventsManager.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "support/GameTestEngine.h"
#include "weapons/FiringSystem.h"

namespace {

constexpr const char* WeaponRigPath = "Hero/Camera Rig/Pivot/Main Camera/Weapon Camera/Weapon Rig";
constexpr const char* WeaponCameraPath = "Hero/Camera Rig/Pivot/Main Camera/Weapon Camera";

// A firing system that counts its shots.
class CountingFiring : public game::FiringSystem {
public:
    // Never reset, so after a single Shoot a value above 1 reveals that the shot was repeated.
    int shots = 0;

protected:
    void FireLogic(platform::Vec3 /*direction*/) override { ++shots; }
};

// An enemy that only has to be there for the phase to run.
class StandingEnemy : public game::Target, public game::ICallCombat {
public:
    // Both calls are empty, so the enemy does not answer while a test times the pistol.
    void CallFirefight() override {}
    void CallShoot(platform::Vec3 /*targetPosition*/) override {}
};

// The shipped hero template with its pistol, without a route: after the intro the weapon idles,
// and a combat phase with one enemy raises it in slow motion.
class HeroPistolTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;
    // StartCombat hands the address of this vector to the attack controller, so it is a member and
    // outlives that call.
    std::vector<game::Target*> group;

    void SetUp() override {
        // The type has to be registered before the load, because the Gun object's JSON names it as
        // a component.
        world.engine->Types().Register<CountingFiring, game::FiringSystem>("CountingFiring");
        world.LoadObjects(R"({"template": "templates/EventHub.json"}, {"template": "templates/Hero.json"},
            {"id": "muzzle", "name": "Muzzle", "position": [0, 1.5, 1]},
            {"name": "Gun", "components": [{"type": "CountingFiring", "_launcher": "#muzzle"}]})");
        Find(WeaponRigPath).GetComponent<game::WeaponAnimEvents>()->SetFiringSystem(&Firing());
        game::EventsManager::Instance->StartGame();
        // The wait also ends at its limit, so the state is asserted afterwards; a test that began
        // during the intro would measure the wrong states.
        world.SecondsUntil([this] { return Weapon().CurrentState() == "Idle"; }, 3.0);
        ASSERT_EQ(Weapon().CurrentState(), "Idle");
    }

    platform::SceneObject& Find(const std::string& path) const {
        return *world.engine->Scenes().ActiveScene()->Find(path);
    }
    game::PlayerAttackController& Attack() const { return *Find("Hero").GetComponent<game::PlayerAttackController>(); }
    platform::AnimationController& Weapon() const {
        return *Find(WeaponRigPath).GetComponent<platform::AnimationController>();
    }
    CountingFiring& Firing() const { return *Find("Gun").GetComponent<CountingFiring>(); }

    void StartCombat() {
        // The enemy joins the group before the group is handed over, so the phase starts with one
        // target.
        group.push_back(
            &world.engine->Scenes().ActiveScene()->CreateObject("Enemy", nullptr).AddComponent<StandingEnemy>());
        Attack().SetTargets(&group);
        world.Frames(1);
        Attack().CombatProcess()->Start();
    }

    // Whether any part of the gun shows in the weapon camera's picture.
    bool GunInView() const {
        // Judges each direct child of the pistol by its origin, not by the extent of its mesh. One
        // part in front of the camera and within the screen's edges is enough for true, so false
        // means that every part checked is out of the picture.
        const platform::Camera& camera = *Find(WeaponCameraPath).GetComponent<platform::Camera>();
        const platform::Vec2 screen = world.engine->ScreenSize();
        bool shown = false;
        for (platform::Transform* part : Find(std::string(WeaponRigPath) + "/Pistol").GetTransform().Children()) {
            if (part->Object().Name() == "Forearm") {
                continue;  // the sleeve reaches out of the picture's corner
            }
            const platform::Vec3 point = camera.WorldToScreenPoint(part->Position());
            shown = shown || (point.z > 0.0f && point.x >= 0.0f && point.x <= screen.x && point.y >= 0.0f &&
                              point.y <= screen.y);
        }
        return shown;
    }
};

TEST_F(HeroPistolTest, InSlowMotionTheRaisedPistolFiresWithinATenthAndIsReadyAgainAfterAboutAThirdOfASecond) {
    StartCombat();
    const double raising = world.SecondsUntil([this] { return Attack().ReadyToShoot(); }, 2.0);
    ASSERT_TRUE(Attack().ReadyToShoot());
    EXPECT_LT(raising, 0.5);  // real seconds, although the world runs at a fifth

    Attack().Shoot({540, 960, 0});
    // Starts timing right after Shoot. If no shot came, the wait would end at one second with the
    // count still 0, and the next check would fail.
    const double firing = world.SecondsUntil([this] { return Firing().shots > 0; }, 1.0);
    EXPECT_EQ(Firing().shots, 1);
    EXPECT_LE(firing, 0.1);
    EXPECT_TRUE(Attack().WeaponReloading());
    // Adds the two waits to get the time since Shoot: a shot after 0.08 s and readiness 0.27 s
    // later give 0.35, and anything from 0.30 to 0.40 passes.
    const double ready =
        firing + world.SecondsUntil([this] { return Attack().ReadyToShoot() && !Attack().WeaponReloading(); }, 2.0);
    EXPECT_NEAR(ready, 0.35, 0.05);
    // Checked again after the reload, since a second shot could have come at any time during it.
    EXPECT_EQ(Firing().shots, 1);
    world.Frames(1);
    EXPECT_EQ(Weapon().CurrentState(), "Aim Idle");
}

TEST_F(HeroPistolTest, TheEndOfAimingReturnsThePistolToTheRunsStates) {
    StartCombat();
    world.SecondsUntil([this] { return Attack().ReadyToShoot(); }, 2.0);
    Attack().DisableAim();
    world.Frames(2);
    EXPECT_EQ(Weapon().CurrentState(), "Idle");
}

TEST_F(HeroPistolTest, HideLowersTheGunOutOfViewFromAnyState) {
    // Without this check, a gun that was never in view would pass the later one.
    ASSERT_TRUE(GunInView());
    Weapon().SetTrigger("Hide");
    world.Frames(40);
    EXPECT_EQ(Weapon().CurrentState(), "Hide");
    EXPECT_FALSE(GunInView());
    // The hidden gun stays down whatever the locomotion asks for.
    Weapon().SetBool("Move", true);
    world.Frames(10);
    EXPECT_EQ(Weapon().CurrentState(), "Hide");
}

}  // namespace
