/*
 * Checks what sets a barrel off and what its blast leaves behind, by stepping a small physics
 * scene. BarrelScene assembles the scene as JSON text, and BarrelWorld loads it, keeps pointers
 * into it and counts the deaths reported through the hub. The tests fire the bullet or let an
 * added object do the striking, run until the barrel is dead or a limit passes, then look at its
 * parts. Added objects are text appended after the barrel, so they begin with a comma of their
 * own.
 */
#include <gtest/gtest.h>

#include <string>

#include <glm/geometric.hpp>

#include "flow/EventsManager.h"
#include "physics/Barrel.h"
#include "platform/core/EventConnection.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/DebugShapes.h"
#include "platform/render/RenderService.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"
#include "weapons/Projectile.h"

namespace {

using platform::Vec3;

// Divides a wait in seconds into a count for Frames: 1.1 s comes to about 66, the cast cutting off
// any fraction.
constexpr double FrameTime = 1.0 / 60.0;  // real seconds

// A floor, the hub, a bullet switched off until fired, and a barrel standing on the floor at the
// origin: its collider on the intact model or on the barrel itself, its blast a small effect.
std::string BarrelScene(bool colliderOnIntactModel, bool authoredKinematic, const std::string& extra) {
    // A height of 1.2 around the barrel's centre at 0.6 puts the underside at y = 0, so barrel and
    // floor touch from the outset.
    const std::string collider = R"({"type": "BoxCollider", "_size": [0.7, 1.2, 0.7]})";
    // The collider goes to one of two places. On the intact model it is switched off together with
    // that model when the barrel blows up; on the barrel it outlasts the blast.
    return std::string(R"(
        {"name": "Floor", "position": [0, -0.5, 0], "scale": [20, 1, 20], "components": [{"type": "BoxCollider"}]},
        {"name": "Hub", "components": [{"type": "EventsManager"}]},
        {"name": "Shot", "id": "shot", "components": [
            {"type": "RigidBody", "_mass": 0.05, "_useGravity": false},
            {"type": "SphereCollider", "_radius": 0.03},
            {"type": "BulletProjectile", "_rigidbody": "#shot:RigidBody", "_collider": "#shot:SphereCollider"}]},
        {"name": "Barrel", "id": "barrel", "position": [0, 0.6, 0], "components": [
            {"type": "RigidBody", "_mass": 30, "_isKinematic": )") +
           (authoredKinematic ? "true" : "false") + R"(},
            {"type": "Barrel", "_fullBarrelMesh": "#barrel/Intact", "_brokenBarrelMesh": "#barrel/Broken",
             "_explosion": "#barrel/Blast:Explosion", "_radius": 3, "_force": 20},
            {"type": "TemporaryObject", "_automaticStart": false, "_lifetime": 1})" +
           (colliderOnIntactModel ? "" : ", " + collider) + R"(],
         "children": [
            {"name": "Intact", "components": [)" +
           (colliderOnIntactModel ? collider : "") + R"(]},
            {"name": "Broken", "active": false},
            {"name": "Blast", "components": [
                {"type": "Explosion", "_effect": "#barrel/Blast:ParticleEffect"},
                {"type": "ParticleEffect", "_playOnAwake": false, "_loop": false, "_duration": 0.05,
                 "_rateOverTime": 200, "_startLifetime": 2}]}]})" +
           extra;
}

// The crate's underside starts at 2.3 and the barrel's top is at 1.2, so it falls 1.1 units before
// it touches.
const char* const FallingCrate = R"(,
    {"name": "Crate", "position": [0, 2.5, 0], "components": [
        {"type": "RigidBody", "_mass": 5}, {"type": "BoxCollider", "_size": [0.4, 0.4, 0.4]}]})";

// A burst of particles from 3 units in front of the barrel's middle, straight at it: a firing
// system's pellets, or the same burst fired by nothing (as confetti is).
std::string BurstAtBarrel(const std::string& firedBy) {
    // 2000 particles a second for 0.003 s makes about 6. The tests never start this effect
    // themselves, so its `_playOnAwake` is left at the default, unlike the blast's. `firedBy`
    // lands inside the component list and has to bring its own comma.
    return R"(,
    {"name": "Spray", "id": "spray", "position": [0, 0.6, -3], "components": [
        {"type": "ParticleEffect", "_loop": false, "_duration": 0.003, "_rateOverTime": 2000, "_startSpeed": 20,
         "_startLifetime": 1, "_coneAngle": 0, "_collision": true, "_collisionLifetimeLoss": 1})" +
           firedBy + "]}";
}
const std::string Pellets =
    BurstAtBarrel(R"(, {"type": "ParticleFiring", "_particleSystem": "#spray:ParticleEffect", "_launcher": "#spray"})");
const std::string Confetti = BurstAtBarrel("");

struct BarrelWorld {
    explicit BarrelWorld(bool colliderOnIntactModel, bool authoredKinematic = true,
                         const std::string& extra = "") {
        scene = &world.LoadObjects(BarrelScene(colliderOnIntactModel, authoredKinematic, extra));
        barrel = scene->Find("Barrel")->GetComponent<game::Barrel>();
        // The hub comes with the loaded scene, so `Instance` is used only after LoadObjects.
        deaths = game::EventsManager::Instance->OnEnemyDie.Subscribe([this] { ++enemyDeaths; });
    }

    // The bullet, from 3 units in front of the barrel's middle, straight at it at 20 units a second.
    void FireAtBarrel() {
        platform::SceneObject& shot = *scene->Find("Shot");
        // The position is set while the bullet is still off, so it enters the world already in
        // place. Without gravity it flies level, and the 2.62 units to the collider's face at z =
        // -0.35 take about 0.13 s.
        shot.GetTransform().SetPosition({0.0f, 0.6f, -3.0f});
        shot.SetActive(true);
        auto& projectile = *shot.GetComponent<game::Projectile>();
        projectile.SetProjectileSettings(2.0f, 10.0f);
        projectile.PhysicsActivity(true);
        shot.GetComponent<platform::RigidBody>()->SetVelocity({0.0f, 0.0f, 20.0f});
    }
    double SecondsUntilDead(double limit) {
        return world.SecondsUntil([this] { return barrel->IsDead(); }, limit);
    }
    platform::SceneObject& Part(const std::string& name) const { return *scene->Find("Barrel/" + name); }

    testing_support::GameTestEngine world;
    platform::Scene* scene = nullptr;
    game::Barrel* barrel = nullptr;
    int enemyDeaths = 0;
    // Declared last and so destroyed first, while the counter and the engine still exist.
    platform::EventConnection deaths;
};

struct ContactCase {
    const char* name;
    bool authoredKinematic;
    std::string extra;  // objects beside the barrel
    bool fire;          // the bullet is fired at the barrel
    bool explodes;
};

void PrintTo(const ContactCase& contact, std::ostream* out) {
    *out << contact.name;
}

class BarrelContact : public ::testing::TestWithParam<ContactCase> {};

TEST_P(BarrelContact, TheFirstThingThatMovesIntoItSetsItOffButTheFloorItStandsOnDoesNot) {
    BarrelWorld world(true, GetParam().authoredKinematic, GetParam().extra);
    if (GetParam().fire) {
        world.FireAtBarrel();
    }
    // The returned time is ignored: where no blast is expected, the full 2 s have to pass before
    // an intact barrel proves anything.
    world.SecondsUntilDead(2.0);
    ASSERT_EQ(world.barrel->IsDead(), GetParam().explodes);
    EXPECT_EQ(world.enemyDeaths, GetParam().explodes ? 1 : 0) << "a barrel counts as one killed enemy";
    EXPECT_EQ(world.Part("Intact").ActiveSelf(), !GetParam().explodes);
    EXPECT_EQ(world.Part("Broken").ActiveSelf(), GetParam().explodes);
    EXPECT_EQ(world.Part("Blast").GetComponent<platform::ParticleEffect>()->IsPlaying(), GetParam().explodes);
}

// Pellets and confetti differ only in the ParticleFiring component, which decides whether the same
// burst counts. The last two cases differ only in the authored kinematic flag: a barrel authored
// dynamic must survive resting on the floor too.
INSTANTIATE_TEST_SUITE_P(Barrel, BarrelContact,
                         ::testing::Values(ContactCase{"ABulletStrikesIt", true, "", true, true},
                                           ContactCase{"ACrateFallsOnIt", true, FallingCrate, false, true},
                                           ContactCase{"PelletsStrikeIt", true, Pellets, false, true},
                                           ContactCase{"ConfettiSettlesOnIt", true, Confetti, false, false},
                                           ContactCase{"ItStandsOnTheFloor", true, "", false, false},
                                           ContactCase{"ItWasAuthoredDynamicAndStandsOnTheFloor", false, "",
                                                       false, false}),
                         testing_support::CaseName());

TEST(Barrel, TheBlastGoesOffWhereTheBarrelStoodAndItsTemporaryObjectSwitchesItOff) {
    BarrelWorld world(true);
    world.FireAtBarrel();
    ASSERT_LT(world.SecondsUntilDead(1.0), 1.0);
    // The blast has no offset of its own and so shares the barrel's position; exact equality holds
    // only if the bullet did not shift the barrel at all.
    EXPECT_EQ(world.Part("Blast").GetTransform().Position(), Vec3(0.0f, 0.6f, 0.0f));
    world.world.Frames(static_cast<int>(1.1 / FrameTime));
    EXPECT_FALSE(world.scene->Find("Barrel")->ActiveSelf()) << "a lifetime of 1 s after the blast";
}

// The collider stays on the barrel itself, so later touches still reach it.
TEST(Barrel, ADeadBarrelIgnoresLaterContacts) {
    BarrelWorld world(false, true, FallingCrate);
    world.FireAtBarrel();
    const double exploded = world.SecondsUntilDead(1.0);
    ASSERT_LT(exploded, 0.5) << "the bullet, before the crate comes down";
    platform::SceneObject& crate = *world.scene->Find("Crate");
    // At rest on the barrel the crate has its centre at 1.2 + 0.2 = 1.4, so below 1.45 it is
    // within 0.05 of landing.
    const double landed =
        world.world.SecondsUntil([&] { return crate.GetTransform().Position().y < 1.45f; }, 1.0);
    ASSERT_LT(crate.GetTransform().Position().y, 1.45f) << "the crate came down on the dead barrel";
    world.world.Frames(2);
    EXPECT_EQ(world.enemyDeaths, 1);
    // A second death would have restarted the countdown of 1 s at the crate's touch.
    world.world.Frames(static_cast<int>((1.1 - landed) / FrameTime));
    EXPECT_FALSE(world.scene->Find("Barrel")->ActiveSelf());
}

// The barrel of the fixture stands at (0, 0.6, 0) with a radius of 3.
TEST(Barrel, TheOverlayShowsItsBlastAsAWireBallUntilItGoesOff) {
    BarrelWorld world(true);
    const platform::DebugShapes& shapes = world.world.engine->Service<platform::RenderService>()->Shapes();
    const platform::DebugShapeSet* ball = shapes.Find(world.barrel);
    ASSERT_NE(ball, nullptr);
    ASSERT_EQ(ball->strips.size(), 3u);
    for (const platform::DebugLineStrip& circle : ball->strips) {
        ASSERT_GT(circle.points.size(), 8u);
        EXPECT_EQ(circle.points.front(), circle.points.back()) << "closed";
        for (const Vec3 point : circle.points) {
            EXPECT_NEAR(glm::distance(point, Vec3(0.0f, 0.6f, 0.0f)), 3.0f, 1e-4f);
        }
    }
    world.FireAtBarrel();
    world.SecondsUntilDead(1.0);
    ASSERT_TRUE(world.barrel->IsDead());
    // Looked up afresh, since `ball` may not outlive the set it points to.
    EXPECT_EQ(shapes.Find(world.barrel), nullptr) << "a spent barrel threatens nothing";
}

}  // namespace
