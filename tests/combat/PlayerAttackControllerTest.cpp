/*
 * Checks how the hero's attack controller runs a combat phase: aiming and firing, slowing and
 * restoring time, fading the vignette, and ending on the last death or on a timeout. AttackFixture
 * loads a scene into a test engine; tests put fake targets into its group, hand the group over
 * with Assign, start the phase with StartCombat and then step time in whole frames. The controller
 * works on that same group rather than on a copy, so Kill changes what the controller sees. The
 * fakes write the calls they get into one global log, which a new fixture empties.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "characters/Hostage.h"
#include "characters/ICallCombat.h"
#include "characters/ICallReaction.h"
#include "characters/Target.h"
#include "combat/PlayerAttackController.h"
#include "combat/TimeScaleStates.h"
#include "combat/WeaponAnimatorController.h"
#include "flow/EventsManager.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/Time.h"
#include "platform/data/FieldTraits.h"
#include "platform/data/LoadContext.h"
#include "platform/io/LoadErrors.h"
#include "platform/render/PostProcessVolume.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"
#include "support/VectorExpectations.h"

namespace {

using game::PlayerAttackController;
using testing_support::ExpectNear;

// One engine frame in seconds. Expected values multiply a rate by it to predict a single step of a
// fade or a ramp.
constexpr double Frame = 1.0 / 60.0;

// Every call the fixture targets receive, in order, as "name:call".
std::vector<std::string> calls;

// An enemy as the attack controller sees one: it notices the hero and fights back.
class FakeEnemy : public game::Target, public game::ICallReaction, public game::ICallCombat {
public:
    // Positions this enemy was told to shoot at. They are kept beside the log because the log
    // entry holds the enemy's name and no position.
    std::vector<platform::Vec3> shots;

    void CallReaction(platform::SceneObject* target) override {
        // A null target is logged as "none" instead of being dereferenced, so a missing target
        // fails a comparison rather than crashing the test.
        calls.push_back(Object().Name() + ":reaction@" + (target != nullptr ? target->Name() : "none"));
    }
    void CallFirefight() override { calls.push_back(Object().Name() + ":firefight"); }
    void CallShoot(platform::Vec3 targetPosition) override {
        calls.push_back(Object().Name() + ":shoot");
        shots.push_back(targetPosition);
    }
};

// A hostage that writes down the hero's notice; its cheer shows as its happy emote.
class FakeHostage : public game::Hostage {
public:
    void CallReaction(platform::SceneObject* target) override {
        calls.push_back(Object().Name() + ":reaction@" + (target != nullptr ? target->Name() : "none"));
        // The real hostage still has to react, since tests look at its emotes as well as at the
        // log.
        Hostage::CallReaction(target);
    }
};

// A whole hostage as a level authors one, for the scene's extra objects: its help emote shown, its
// happy emote ("<name>/Happy") off until it is saved.
std::string HostageObject(const std::string& name) {
    // The text starts with a comma because it is appended behind the last object of the fixture
    // scene, and several results can be joined the same way. The name doubles as the object's id,
    // which the "#name:Component" references resolve, so two hostages in one scene need different
    // names.
    return R"(, {"id": ")" + name + R"(", "name": ")" + name + R"(", "components": [
        {"type": "FakeHostage", "_emotesHandler": "#)" +
           name + R"(:HostageEmotes", "_tempObj": "#)" + name +
           R"(:TemporaryObject"},
        {"type": "HostageEmotes", "_helpEmote": "#)" +
           name + R"(/Help:AnimationController", "_happyEmote": "#)" + name + R"(/Happy:AnimationController"},
        {"type": "TemporaryObject", "_automaticStart": false}],
      "children": [{"name": "Help", "components": [{"type": "AnimationController"}]},
                   {"name": "Happy", "active": false, "components": [{"type": "AnimationController"}]}]})";
}

// A target with no reactions at all, as a barrel is.
class FakeBarrel : public game::Target {};

// Fade rates per real second, written into the scene text. Tests that predict a fade-out step
// count on the default 3, so a change here has to be carried over to them.
struct Authored {
    float vignetteEnableSpeed = 4.0f;
    float vignetteDisableSpeed = 3.0f;
};

// The hero's combat rig without a route: a camera at the origin looking along +z (near plane 0.3),
// the weapon's animation wrapper over the fixture weapon set, the vignette volume, the weapon pivot,
// the chest mark and the hero with its body at (2, 1, 7), shown animated as before a run. The shot
// ray may hit colliders on layer 10 and the world layer 0.
class AttackFixture {
public:
    // Loads its data, such as the weapon's animation set, from the combat fixture folder.
    testing_support::GameTestEngine world{STILLSHOT_TEST_FIXTURES "/combat"};
    // Non-owning pointers to targets that belong to the scene. The controller is given the address
    // of this vector, so the fixture has to stay in place while a test runs.
    std::vector<game::Target*> group;

    explicit AttackFixture(const Authored& authored = {}, const std::string& extraObjects = "") {
        // The log is global and would otherwise still hold the calls of the test that ran before.
        calls.clear();
        // Has to come before the load, because the scene text of extra hostages names this type.
        // The other fakes are added from code and need no registered name.
        world.engine->Types().Register<FakeHostage, game::Hostage>("FakeHostage");
        // The vignette is authored at weight 0.7 so that a test can tell a start that clears it
        // from one that leaves it alone. The mark and the body stand at different places, which
        // lets tests tell which of them the controller handed to a target. Extra objects go behind
        // the hero.
        world.LoadObjects(R"(
          {"name": "Hub", "components": [{"type": "EventsManager"}]},
          {"id": "camera", "name": "Camera", "components": [{"type": "Camera", "_nearClipPlane": 0.3, "_mainCamera": true}]},
          {"id": "weapon", "name": "Weapon", "components": [
            {"type": "AnimationController", "_animationSet": "Weapon.json"},
            {"type": "WeaponAnimatorController", "_animator": "#weapon:AnimationController"}]},
          {"id": "vignette", "name": "Vignette", "components": [{"type": "PostProcessVolume", "_weight": 0.7}]},
          {"id": "base", "name": "Weapon Base"},
          {"id": "mark", "name": "Mark", "position": [0, 1.3, 0]},
          {"id": "player", "name": "Player", "components": [{"type": "Player", "_ragdoll": "#body:RagdollController",
            "_bodyAnimator": "#body:AnimationController", "_weaponCamera": "#weaponCamera:Camera",
            "_fpGun": "#gun:AnimationController", "_glasses": "#body/Glasses", "_viewAnimator": "#view:AnimationController",
            "_deathViewPoint": "#deathView", "_deathCameraController": "#deathCamera:DeathCameraController",
            "_spiralCameraController": "#orbit:SpiralCameraContoller", "_wpHandler": "#handler:WaypointsHandler"}]},
          {"id": "body", "name": "Body", "position": [2, 1, 7], "components": [
            {"type": "AnimationController"}, {"type": "RagdollController", "_animator": "#body:AnimationController"}],
           "children": [{"name": "Glasses"}]},
          {"id": "weaponCamera", "name": "Weapon Camera", "components": [{"type": "Camera"}]},
          {"id": "gun", "name": "Gun", "components": [{"type": "AnimationController"}]},
          {"id": "view", "name": "View", "components": [{"type": "AnimationController"}]},
          {"id": "deathView", "name": "Death View Point"},
          {"id": "deathCamera", "name": "Death Camera", "components": [{"type": "DeathCameraController"}]},
          {"id": "orbit", "name": "Orbit", "components": [{"type": "SpiralCameraContoller"}]},
          {"id": "handler", "name": "Handler", "components": [{"type": "WaypointsHandler"}]},
          {"name": "Hero", "components": [{"type": "PlayerAttackController",
            "_weaponAnimator": "#weapon:WeaponAnimatorController", "_postProcessing": "#vignette:PostProcessVolume",
            "_weaponBase": "#base", "_playerMark": "#mark", "_firstPersonCamera": "#camera:Camera",
            "_player": "#player:Player", "_targetLayers": [0, 10],
            "_vignetteEnableSpeed": )" +
                          std::to_string(authored.vignetteEnableSpeed) + R"(, "_vignetteDisableSpeed": )" +
                          std::to_string(authored.vignetteDisableSpeed) + "}]}" + extraObjects);
    }

    // Dereferences the result without a check, so the path must name an object of the active
    // scene. The accessors below rely on the same for their components.
    platform::SceneObject& Find(const std::string& path) const {
        return *world.engine->Scenes().ActiveScene()->Find(path);
    }
    PlayerAttackController& Attack() const { return *Find("Hero").GetComponent<PlayerAttackController>(); }
    platform::AnimationController& Animator() const {
        return *Find("Weapon").GetComponent<platform::AnimationController>();
    }
    game::WeaponAnimatorController& Wrapper() const {
        return *Find("Weapon").GetComponent<game::WeaponAnimatorController>();
    }
    platform::PostProcessVolume& Volume() const {
        return *Find("Vignette").GetComponent<platform::PostProcessVolume>();
    }
    platform::Time& Time() const { return world.engine->GetTime(); }

    // Puts a target of the loaded scene into the group.
    game::Target& Adopt(const std::string& name) {
        // Asked for by the base class, so the lookup does not depend on which kind of target the
        // scene holds.
        game::Target& target = *Find(name).GetComponent<game::Target>();
        group.push_back(&target);
        return target;
    }
    template <class T>
    T& Add(const std::string& name) {
        // New targets join the group in the order of the calls, and that order decides who is
        // woken first and who returns fire.
        T& target = world.engine->Scenes().ActiveScene()->CreateObject(name, nullptr).AddComponent<T>();
        group.push_back(&target);
        return target;
    }
    // Hands the group over and lets the targets start.
    void Assign() {
        // The handover comes before the frame, so the targets are called while they have not
        // started yet.
        Attack().SetTargets(&group);
        world.Frames(1);
    }
    // Starts the phase directly, with no waypoint to arrive at. The controller must have run its
    // own start, which creates the process.
    void StartCombat() { Attack().CombatProcess()->Start(); }
    // As an enemy's death does: it leaves its group, then the hub hears of it.
    void Kill(game::Target& enemy) {
        // The order matters: the controller looks for remaining enemies when the hub's event
        // arrives. Were the event raised first, the dying enemy would still be in the group and
        // the last death would not end the phase.
        std::erase(group, &enemy);
        game::EventsManager::Instance->EnemyDeathAction();
    }
};

// Gives each test a fresh rig with default rates and no extra objects. Tests that need another
// scene build their own AttackFixture instead.
class PlayerAttackControllerTest : public ::testing::Test {
protected:
    AttackFixture rig;
};

// The combat process already exists after the load but is idle, so callers may start it without
// creating it.
TEST_F(PlayerAttackControllerTest, AtStartTimeRunsAtNormalSpeedAndTheVignetteIsOff) {
    EXPECT_FLOAT_EQ(rig.Time().TimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(rig.Time().FixedDeltaTime(), 0.02f);
    // The scene authors 0.7, so a zero here can only come from the controller's start.
    EXPECT_FLOAT_EQ(rig.Volume().Weight(), 0.0f);
    ASSERT_NE(rig.Attack().CombatProcess(), nullptr);
    EXPECT_FALSE(rig.Attack().CombatProcess()->IsProcessing());
}

TEST_F(PlayerAttackControllerTest, AShotOutsideCombatChangesNothing) {
    // Makes the weapon ready, which leaves the missing combat as the one reason for the shot to be
    // refused.
    rig.Attack().SetFireAbility(true);
    // A screen point. The ray tests below show that a shot here runs straight along +z, which
    // makes it the centre of the view.
    rig.Attack().Shoot({540, 960, 0});
    // Zero is the aim before any shot, so the refused one has not even cast its ray.
    EXPECT_EQ(rig.Attack().AimPoint(), platform::Vec3(0.0f));
    EXPECT_TRUE(rig.Attack().ReadyToShoot());
    EXPECT_FALSE(rig.Attack().WeaponReloading());
    EXPECT_FALSE(rig.Animator().IsTriggerSet("Fire"));
}

// Counterpart of the refused shot: the same calls inside a running phase go through.
TEST_F(PlayerAttackControllerTest, AShotInCombatFiresTheTriggerAndMarksTheWeaponBusy) {
    rig.Add<FakeEnemy>("Enemy");
    rig.Assign();
    rig.StartCombat();
    rig.Attack().SetFireAbility(true);
    rig.Attack().Shoot({540, 960, 0});
    // Read before another frame runs, because an animation update may consume the trigger.
    EXPECT_TRUE(rig.Animator().IsTriggerSet("Fire"));
    EXPECT_FALSE(rig.Attack().ReadyToShoot());
    EXPECT_TRUE(rig.Attack().WeaponReloading());
}

// One arrangement of colliders and the point where the shot's ray should end.
struct RayCase {
    std::string name;
    std::string colliders;  // objects on the ray's line, x = y = 0
    platform::Vec3 aimPoint;
};

// A failing case is named rather than dumped byte by byte.
template <class Case>
requires requires(const Case& c) {
    c.name;
}
// The test framework finds this by argument-dependent lookup, so it has to stay in the namespace
// of the case structs. The constraint keeps it away from types without a name.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class ShotRayTest : public ::testing::TestWithParam<RayCase> {};

TEST_P(ShotRayTest, TheAimIsTheFirstHitOnTheTargetLayersOrTheRaysFarEnd) {
    // The colliders have to be in the scene text at load, so this suite builds its own rig.
    AttackFixture rig({}, GetParam().colliders);
    rig.Add<FakeEnemy>("Enemy");
    rig.Assign();
    rig.StartCombat();
    // No fire ability was granted, yet an aim point is expected: in combat the aim does not wait
    // for it.
    rig.Attack().Shoot({540, 960, 0});
    ExpectNear(rig.Attack().AimPoint(), GetParam().aimPoint, 1e-3f);
    // The weapon pivot looks at the aim point.
    ExpectNear(rig.Find("Weapon Base").GetTransform().Forward(), platform::Vec3(0, 0, 1), 1e-4f);
}

// Two units wide and high and one deep, so the face toward the camera lies half a unit before the
// object's position.
constexpr const char* Box = R"("components": [{"type": "BoxCollider", "_size": [2, 2, 1]}])";

// The box at z = 10 is met at 10 - 0.5 = 9.5, ahead of the one at 20. Glass on layer 3 is passed,
// so the wall at 30 is hit at 29.5. In the last case the box at 150 starts at 149.5, beyond the
// ray's end at 100.3, which is the near plane's 0.3 plus a length of 100.
INSTANTIATE_TEST_SUITE_P(
    Rays, ShotRayTest,
    ::testing::Values(
        RayCase{"FirstBodyPart",
                std::string(R"(, {"name": "Near", "layer": 10, "position": [0, 0, 10], )") + Box + "}" +
                    R"(, {"name": "Far", "layer": 10, "position": [0, 0, 20], )" + Box + "}",
                {0, 0, 9.5f}},
        RayCase{"PassesOtherLayers",
                std::string(R"(, {"name": "Glass", "layer": 3, "position": [0, 0, 5], )") + Box + "}" +
                    R"(, {"name": "Wall", "layer": 0, "position": [0, 0, 30], )" + Box + "}",
                {0, 0, 29.5f}},
        RayCase{"FarEndWithoutHit",
                std::string(R"(, {"name": "Glass", "layer": 3, "position": [0, 0, 5], )") + Box + "}" +
                    R"(, {"name": "Beyond", "layer": 10, "position": [0, 0, 150], )" + Box + "}",
                {0, 0, 100.3f}}),
    testing_support::CaseName());

// Each target gets what its interfaces allow: an enemy its reaction and then the call to fight, a
// hostage the reaction alone, a barrel nothing. No frame runs in between, so the calls are made
// inside SetTargets itself. The object passed along is the chest mark, not the hero.
TEST_F(PlayerAttackControllerTest, SetTargetsWakesEachTargetInOrderAndKeepsTheSameList) {
    rig.Add<FakeEnemy>("A");
    rig.Add<FakeHostage>("H");
    rig.Add<FakeBarrel>("B");
    rig.Add<FakeEnemy>("C");
    rig.Attack().SetTargets(&rig.group);
    EXPECT_EQ(calls, (std::vector<std::string>{"A:reaction@Mark", "A:firefight", "H:reaction@Mark",
                                               "C:reaction@Mark", "C:firefight"}));
    EXPECT_EQ(rig.Attack().TargetsCount(), 4);
    rig.group.pop_back();  // the group is shared: a target leaving it is gone for the controller too
    EXPECT_EQ(rig.Attack().TargetsCount(), 3);
}

// A group and the enemies the controller should pick out of it.
struct KindCase {
    std::string name;
    std::vector<std::string> kinds;  // "enemy", "hostage", "barrel", in group order
    // Expected names, each the kind followed by its index in the whole group.
    std::vector<std::string> enemies;
};

class TargetKindsTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(TargetKindsTest, EnemiesAreTheTargetsThatFightBack) {
    AttackFixture rig;
    int index = 0;
    for (const std::string& kind : GetParam().kinds) {
        // The index counts all kinds together, so barrel, enemy, hostage, enemy become barrel0,
        // enemy1, hostage2, enemy3. Names stay unique and show that the group's order survives the
        // filtering.
        const std::string name = kind + std::to_string(index++);
        if (kind == "enemy") {
            rig.Add<FakeEnemy>(name);
        } else if (kind == "hostage") {
            rig.Add<FakeHostage>(name);
        } else {
            rig.Add<FakeBarrel>(name);
        }
    }
    rig.Assign();
    std::vector<std::string> enemies;
    for (game::ICallCombat* enemy : rig.Attack().GetTargets<game::ICallCombat>()) {
        // The two bases of an enemy are unrelated, so getting from the combat interface to the
        // target takes a dynamic cast across the object.
        enemies.push_back(dynamic_cast<game::Target*>(enemy)->Object().Name());
    }
    EXPECT_EQ(enemies, GetParam().enemies);
    EXPECT_EQ(rig.Attack().HaveEnemies(), !GetParam().enemies.empty());
}

// An empty group is valid input: it gives an empty list and no enemies. Hostages and barrels alone
// give the same answer.
INSTANTIATE_TEST_SUITE_P(
    Groups, TargetKindsTest,
    ::testing::Values(KindCase{"Empty", {}, {}},
                      KindCase{"HostagesAndBarrels", {"hostage", "barrel", "hostage"}, {}},
                      KindCase{"Mixed", {"barrel", "enemy", "hostage", "enemy"}, {"enemy1", "enemy3"}}),
    testing_support::CaseName());

struct DeathCase {
    std::string name;
    // Adds a second enemy and is also the expected readiness to shoot after the death.
    bool enemyLeft;
};

class EnemyDeathTest : public ::testing::TestWithParam<DeathCase> {};

// The phase is never started here. The death still puts the weapon's wrapper into its combat
// state, while the controller's own combat flag stays false, so the two must not be taken for one
// another.
TEST_P(EnemyDeathTest, ADeathOutsideCombatScalesTheWeaponAndClearsTheFlagsWhenNoEnemyIsLeft) {
    AttackFixture rig;
    game::Target& dying = rig.Add<FakeEnemy>("Dying");
    if (GetParam().enemyLeft) {
        rig.Add<FakeEnemy>("Other");
    }
    // Keeps the group from being empty, so the last-enemy case shows that enemies are counted and
    // not targets.
    rig.Add<FakeHostage>("Hostage");
    rig.Assign();
    rig.Wrapper().SetDefaultSpeed(1.5f);
    // Set before the death, which is when the weapon takes over the scale: 1.5 × 0.5 = 0.75.
    rig.Time().SetTimeScale(0.5f);
    rig.Attack().SetFireAbility(true);
    rig.Kill(dying);
    EXPECT_TRUE(rig.Wrapper().InCombat());
    EXPECT_FLOAT_EQ(rig.Animator().GetFloat("Speed"), 0.75f);
    // With an enemy left the ability granted above survives; without one it is withdrawn.
    EXPECT_EQ(rig.Attack().ReadyToShoot(), GetParam().enemyLeft);
    EXPECT_FALSE(rig.Attack().InCombat());
}

INSTANTIATE_TEST_SUITE_P(Deaths, EnemyDeathTest,
                         ::testing::Values(DeathCase{"LastEnemy", false}, DeathCase{"OneOfTwo", true}),
                         testing_support::CaseName());

// No frame runs between the start and the checks, so the slowdown, the shorter physics step and
// the raised weapon all have to happen inside the process's first step.
TEST_F(PlayerAttackControllerTest, ACombatSlowsTimeAtOnceAndRaisesTheAim) {
    int starts = 0;
    platform::EventConnection started = rig.Attack().OnCombatStart.Subscribe([&starts] { ++starts; });
    rig.Add<FakeEnemy>("Enemy");
    rig.Assign();
    rig.StartCombat();
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(rig.Attack().InCombat());
    EXPECT_FLOAT_EQ(rig.Time().TimeScale(), 0.2f);
    EXPECT_FLOAT_EQ(rig.Time().FixedDeltaTime(), 0.0005f);
    EXPECT_TRUE(rig.Wrapper().InCombat());
    EXPECT_TRUE(rig.Animator().GetBool("Aim"));
    // The animation keeps a fifth of the world's pace, its unscaled states two fifths.
    EXPECT_FLOAT_EQ(rig.Animator().GetFloat("Speed"), 1.25f * 0.2f);
    // With a default speed of 1.25, the scaled states run at 0.25 and the unscaled ones at 0.5.
    EXPECT_FLOAT_EQ(rig.Animator().GetFloat("SpeedUnscaled"), 1.25f * 0.4f);
}

// A last death acts in two stages. The combat flag falls at once, while the process notices on its
// next frame and then ends, lowers the weapon and raises OnCombatEnd.
TEST(PlayerAttackControllerPhase, ThePhaseEndsTheFrameAfterTheLastDeathAndHostagesCheer) {
    AttackFixture rig({}, HostageObject("Alive") + HostageObject("Dead"));
    int ends = 0;
    platform::EventConnection ended = rig.Attack().OnCombatEnd.Subscribe([&ends] { ++ends; });
    game::Target& enemy = rig.Add<FakeEnemy>("Enemy");
    rig.Adopt("Alive");
    game::Target& dead = rig.Adopt("Dead");
    rig.Assign();
    // Dies after its start and without leaving the group, so it is still among the targets when
    // the phase ends.
    dead.Die();
    rig.StartCombat();
    rig.world.Frames(10);
    calls.clear();
    rig.Kill(enemy);
    EXPECT_FALSE(rig.Attack().InCombat());
    EXPECT_TRUE(rig.Attack().CombatProcess()->IsProcessing());
    // Listeners have not been told yet, although InCombat is already false.
    EXPECT_EQ(ends, 0);
    rig.world.Frames(1);
    EXPECT_FALSE(rig.Attack().CombatProcess()->IsProcessing());
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(rig.Animator().GetBool("Aim"));
    EXPECT_FALSE(rig.Attack().InCombat());
    EXPECT_TRUE(rig.Find("Alive/Happy").ActiveSelf()) << "a saved hostage cheers";
    EXPECT_TRUE(rig.Find("Dead/Happy").ActiveSelf()) << "and so does a dead one of the group";
}

// The ramp runs in real time. In scaled time it would crawl at first, because the scale it is
// raising would also slow its own steps.
TEST_F(PlayerAttackControllerTest, TimeClimbsBackToExactlyOneOverOneRealSecondAndTheStepStaysShort) {
    game::Target& enemy = rig.Add<FakeEnemy>("Enemy");
    rig.Assign();
    rig.StartCombat();
    rig.world.Frames(5);
    rig.Kill(enemy);
    rig.world.Frames(1);  // the phase ends: the ramp begins
    // Ten times the step of the running combat but a quarter of the normal 0.02. It stays there
    // even after the scale is back at one.
    EXPECT_FLOAT_EQ(rig.Time().FixedDeltaTime(), 0.005f);
    float previous = rig.Time().TimeScale();
    EXPECT_LT(previous, 0.25f);
    // Starts at one because the frame above already took the ramp's first step.
    int frames = 1;
    // The limit of 200 turns a ramp that never arrives into a failed check instead of an endless
    // loop.
    while (rig.Time().TimeScale() < 1.0f && frames < 200) {
        rig.world.Frames(1);
        ++frames;
        EXPECT_GE(rig.Time().TimeScale(), previous);
        previous = rig.Time().TimeScale();
    }
    // Compared exactly on purpose: the ramp must land on one, not come to rest close to it.
    EXPECT_EQ(rig.Time().TimeScale(), 1.0f);
    // One real second of 60 frames, give or take the float sum of their deltas.
    EXPECT_NEAR(frames, 60, 1);
    // The weapon leaves its combat state one frame after the scale has arrived, not together with
    // it.
    EXPECT_TRUE(rig.Wrapper().InCombat());
    rig.world.Frames(1);
    EXPECT_FALSE(rig.Wrapper().InCombat());
    rig.world.Frames(60);
    EXPECT_EQ(rig.Time().TimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(rig.Time().FixedDeltaTime(), 0.005f);
}

// The limit lies between 294 frames (4.9 s) and 302 frames (about 5.03 s) of real time. At a scale
// of 0.2 those 302 frames are barely one second for the world, so a limit counted in scaled time
// would not have run out.
TEST_F(PlayerAttackControllerTest, ATimeoutInRealTimeMakesTheFirstEnemyShootTheCombatBodyOnce) {
    FakeEnemy& first = rig.Add<FakeEnemy>("First");
    FakeEnemy& second = rig.Add<FakeEnemy>("Second");
    rig.Add<FakeHostage>("Hostage");
    rig.Assign();
    // Drops the reactions and the firefight calls of the handover, so the whole log can be
    // compared with the single shot below.
    calls.clear();
    platform::Behaviour& bodyAnimation = *rig.Find("Body").GetComponent<platform::AnimationController>();
    ASSERT_TRUE(bodyAnimation.Enabled());
    rig.StartCombat();
    // 4.9 s of real time are under a second of the slowed world's time: the phase still runs.
    rig.world.Frames(294);
    EXPECT_TRUE(rig.Attack().CombatProcess()->IsProcessing());
    EXPECT_TRUE(first.shots.empty());
    rig.world.Frames(8);
    EXPECT_FALSE(rig.Attack().CombatProcess()->IsProcessing());
    ASSERT_EQ(first.shots.size(), 1u);
    // The body's authored place. The chest mark at (0, 1.3, 0) is what enemies react to, but the
    // body is what they shoot at.
    ExpectNear(first.shots.front(), {2, 1, 7});
    EXPECT_TRUE(second.shots.empty());
    EXPECT_TRUE(rig.Find("Body").ActiveSelf());
    EXPECT_FALSE(bodyAnimation.Enabled());  // the combat body stands frozen
    // Unlike a last death, a timeout leaves the combat flag set, since the enemies are still
    // there.
    EXPECT_TRUE(rig.Attack().InCombat());
    EXPECT_EQ(calls, (std::vector<std::string>{"First:shoot"}));
    // Two more real seconds, to show that the shot is not repeated.
    rig.world.Frames(120);
    EXPECT_EQ(first.shots.size(), 1u);
}

// A level already lost (a hostage shot) or won is not fought on: were the hero shot now, the hub
// would announce a second outcome and the end-of-level screens would start again.
struct DecidedCase {
    const char* name;
    bool victory;  // else a defeat
};

class DecidedLevelTest : public ::testing::TestWithParam<DecidedCase> {};

TEST_P(DecidedLevelTest, APhaseThatTimesOutAfterTheOutcomeDrawsNoReturnFire) {
    AttackFixture rig;
    FakeEnemy& enemy = rig.Add<FakeEnemy>("Enemy");
    rig.Assign();
    calls.clear();
    rig.StartCombat();
    // These 30 frames and the 300 after the outcome make 5.5 s, past the phase's limit. The
    // outcome falls while the phase is running, so the process has to look at it when time runs
    // out.
    rig.world.Frames(30);
    if (GetParam().victory) {
        game::EventsManager::Instance->EnableVictory(2.4f);
    } else {
        game::EventsManager::Instance->EnableDefeat(2.0f);
    }
    rig.world.Frames(300);
    EXPECT_FALSE(rig.Attack().CombatProcess()->IsProcessing()) << "the phase ran out";
    EXPECT_TRUE(enemy.shots.empty());
    EXPECT_TRUE(calls.empty());
    // Showing the combat body would have disabled this animation, so an enabled one proves that
    // step was left out as well.
    EXPECT_TRUE(rig.Find("Body").GetComponent<platform::AnimationController>()->Enabled())
        << "no combat body is shown";
}

INSTANTIATE_TEST_SUITE_P(Outcomes, DecidedLevelTest,
                         ::testing::Values(DecidedCase{"AfterADefeat", false}, DecidedCase{"AfterAVictory", true}),
                         testing_support::CaseName{});

// No phase is running, so the freeze works without one. It falls by 0.1 at a rate of 0.4 of that
// per second, which takes 2.5 s or 150 frames.
TEST_F(PlayerAttackControllerTest, ADefeatFreezesTimeFromAFifthToATenthOverTwoAndAHalfRealSeconds) {
    game::EventsManager::Instance->EnableDefeat(4.0f);
    // The first step is taken inside EnableDefeat, before any frame: 0.2 - 0.1 × 0.4 / 60 ≈
    // 0.1993.
    EXPECT_FLOAT_EQ(rig.Time().TimeScale(), 0.2f - 0.1f * 0.4f * static_cast<float>(Frame));
    EXPECT_FLOAT_EQ(rig.Time().FixedDeltaTime(), 0.0005f);
    EXPECT_TRUE(rig.Wrapper().InCombat());
    rig.world.Frames(74);  // 1.25 s in all
    EXPECT_NEAR(rig.Time().TimeScale(), 0.15f, 1e-3f);
    // Makes 151 steps with the first one, one more than needed, so float rounding in the sum
    // cannot leave the scale just above its end.
    rig.world.Frames(76);
    EXPECT_FLOAT_EQ(rig.Time().TimeScale(), 0.1f);
    rig.world.Frames(60);
    EXPECT_FLOAT_EQ(rig.Time().TimeScale(), 0.1f);
    EXPECT_TRUE(rig.Wrapper().InCombat());
}

// The two ramps compete for the same time scale. The one started by the phase's end has to replace
// the freeze, which would otherwise keep pulling toward 0.1.
TEST_F(PlayerAttackControllerTest, APhaseEndingAfterADefeatBringsTimeBackToNormal) {
    game::Target& enemy = rig.Add<FakeEnemy>("Enemy");
    rig.Assign();
    rig.StartCombat();
    rig.world.Frames(10);
    game::EventsManager::Instance->EnableDefeat(4.0f);
    rig.world.Frames(30);
    EXPECT_LT(rig.Time().TimeScale(), 0.2f);
    EXPECT_TRUE(rig.Attack().CombatProcess()->IsProcessing());  // the defeat does not end the phase
    rig.Kill(enemy);
    // One frame for the phase to notice the death, 60 for the ramp and one to spare.
    rig.world.Frames(62);
    EXPECT_EQ(rig.Time().TimeScale(), 1.0f);
}

struct VignetteCase {
    std::string name;
    float speed;         // the authored fade-in rate, per real second
    // Frames after the step that EnableAim takes itself. Speed 6 leaves 0.9 of the gap per step,
    // and 0.9^k falls to 0.01 at k = 44, so 43 frames. Speed 30 halves it: 7 steps, 6 frames.
    int framesToArrive;  // frames of 1/60 s until the fade stops
};

class VignetteTest : public ::testing::TestWithParam<VignetteCase> {};

TEST_P(VignetteTest, TheFadeApproachesExponentiallyInRealTimeAndStopsWithinATolerance) {
    AttackFixture rig({GetParam().speed, 3.0f});
    // A slowed world shows that the fade counts real time: in scaled time each step would close a
    // fifth of the expected share.
    rig.Time().SetTimeScale(0.2f);
    rig.Attack().EnableAim();
    int frames = 0;
    float previousGap = 1.0f;
    // The same tolerance as the fade's own, so the loop ends in the frame in which the fade should
    // stop.
    while (std::abs(1.0f - rig.Volume().Weight()) > 0.01f && frames < 1000) {
        const float gap = 1.0f - rig.Volume().Weight();
        if (frames > 0) {
            // Each step closes the same share of what is left: speed × real delta.
            EXPECT_NEAR(gap / previousGap, 1.0f - GetParam().speed * static_cast<float>(Frame), 1e-3f);
        }
        previousGap = gap;
        rig.world.Frames(1);
        ++frames;
    }
    EXPECT_EQ(frames, GetParam().framesToArrive);
    const float arrived = rig.Volume().Weight();
    rig.world.Frames(30);
    // Exact equality, since a fade still running would have moved the weight in 30 frames.
    EXPECT_EQ(rig.Volume().Weight(), arrived);
    // Below 60 the share closed per step is under one and the weight rests just short of its
    // target. At 60 the first step closes the whole gap, and at 200 the share of 3.33 must be
    // capped or the weight would pass one.
    if (GetParam().speed * Frame < 1.0) {
        EXPECT_LT(arrived, 1.0f);  // never snapped to the target
    } else {
        EXPECT_EQ(arrived, 1.0f);
    }
}

// The first step runs when the fade starts; 0.99^k ≤ 0.01 after ln(0.01)/ln(1 - speed/60) steps.
INSTANTIATE_TEST_SUITE_P(Speeds, VignetteTest,
                         ::testing::Values(VignetteCase{"Gentle", 6.0f, 43}, VignetteCase{"Brisk", 30.0f, 6},
                                           VignetteCase{"OneStep", 60.0f, 0},
                                           VignetteCase{"Overshooting", 200.0f, 0}),
                         testing_support::CaseName());

// Both fades drive one weight, so starting one has to stop the other. If the fade-in went on, it
// would hold the weight up and the final checks would fail.
TEST_F(PlayerAttackControllerTest, AFadeOutReplacesARunningFadeInFromTheCurrentWeight) {
    rig.Attack().EnableAim();
    rig.world.Frames(5);
    const float reached = rig.Volume().Weight();
    // Six steps at rate 4 should give about 1 - 0.933^6 ≈ 0.34. The two bounds make sure the
    // fade-in is interrupted midway, not before it began or after it arrived.
    ASSERT_GT(reached, 0.1f);
    ASSERT_LT(reached, 0.99f);
    rig.Attack().DisableAim();
    // The fade-out's first step runs at once, from where the fade-in got to.
    EXPECT_NEAR(rig.Volume().Weight(), reached * (1.0f - 3.0f * static_cast<float>(Frame)), 1e-5f);
    rig.world.Frames(300);
    EXPECT_LE(rig.Volume().Weight(), 0.01f);
    // The fade-out too stops within its tolerance and does not snap to zero.
    EXPECT_GT(rig.Volume().Weight(), 0.0f);
}

TEST_F(PlayerAttackControllerTest, TheWeaponPivotEasesBackToRestInRealTimeOnlyWhileReady) {
    rig.Add<FakeEnemy>("Enemy");
    rig.Assign();
    rig.StartCombat();
    rig.Attack().Shoot({1000, 1800, 0});  // toward the upper right
    platform::Transform& base = rig.Find("Weapon Base").GetTransform();
    const platform::Quat aimed = base.LocalRotation();
    // The pivot's rest is the identity, so this angle is what has to be undone. Too small a one
    // would make the ratio below meaningless.
    ASSERT_GT(platform::math::Angle(aimed, platform::math::Identity()), 10.0f);
    rig.world.Frames(30);
    EXPECT_EQ(base.LocalRotation(), aimed);  // not ready: it keeps the shot's direction
    const float initial = platform::math::Angle(aimed, platform::math::Identity());
    // Readiness is what releases the pivot. The phase goes on, since 90 frames are well below its
    // time limit, so the world stays slowed during the return.
    rig.Attack().SetFireAbility(true);
    rig.world.Frames(60);
    // One real second at a rate of 1 per second leaves about (1 - 1/60)^60 ≈ 0.36 of the angle; a
    // return in the slowed world's time would leave over 0.8 of it.
    const float left = platform::math::Angle(base.LocalRotation(), platform::math::Identity()) / initial;
    EXPECT_GT(left, 0.3f);
    EXPECT_LT(left, 0.45f);
}

// The enum is stored in scenes by name. An unknown name keeps the value read before and records
// one error that lists the accepted names.
TEST(TimeScaleStates, ReadsAndPrintsByName) {
    using Traits = platform::FieldTraits<game::TimeScaleStates>;
    EXPECT_EQ(Traits::Write(game::TimeScaleStates::RevertGradually), platform::Json("RevertGradually"));
    platform::LoadErrors errors;
    platform::LoadContext context("scene.json", errors);
    // Starts from another state than the one read, so the check cannot pass on a value that was
    // never written.
    game::TimeScaleStates read = game::TimeScaleStates::SlowingInstantly;
    Traits::Read(platform::Json("StopGradually"), read, context);
    EXPECT_EQ(read, game::TimeScaleStates::StopGradually);
    Traits::Read(platform::Json("Freeze"), read, context);
    EXPECT_EQ(read, game::TimeScaleStates::StopGradually);
    ASSERT_EQ(errors.All().size(), 1u);
    EXPECT_NE(errors.All()[0].reason.find("SlowingInstantly, RevertGradually, StopGradually"),
              std::string::npos);
}

}  // namespace
