/*
 * Drives a breakable box through bullets, weapon choices and pellets, and checks its collider, its
 * models and the push given to its broken piece. BoxScene writes the objects as JSON, BoxWorld
 * loads them and fires either of two bullets, and the tests step frames until a condition holds.
 * Whether the box starts as a trigger is chosen per test, and StartMoving on the hub is what can
 * change it afterwards. The piece is active only once the broken model is switched on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <glm/geometric.hpp>

#include "flow/EventsManager.h"
#include "physics/Box.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/io/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"
#include "weapons/ParticleFiring.h"
#include "weapons/Projectile.h"

namespace {

using platform::Vec3;

constexpr double FrameTime = 1.0 / 60.0;  // real seconds

// The hub, two bullets switched off until fired, and a unit box at the origin whose broken model
// is one weightless piece at `piece`; then `extra`.
std::string BoxScene(bool authoredTrigger, const std::string& piece, const std::string& extra) {
    // Both entries begin with a comma because they follow the box in the object list; `extra` has
    // to do the same when it is not empty.
    std::string shots;
    for (const char* id : {"shot0", "shot1"}) {
        shots += std::string(R"(, {"name": ")") + id + R"(", "id": ")" + id + R"(", "components": [
            {"type": "RigidBody", "_mass": 0.05, "_useGravity": false},
            {"type": "SphereCollider", "_radius": 0.03},
            {"type": "BulletProjectile", "_rigidbody": "#)" +
                 id + R"(:RigidBody", "_collider": "#)" + id + R"(:SphereCollider"}]})";
    }
    return std::string(R"(
        {"name": "Hub", "components": [{"type": "EventsManager"}]},
        {"name": "Box", "id": "box", "components": [
            {"type": "BoxCollider", "_size": [1, 1, 1], "_isTrigger": )") +
           (authoredTrigger ? "true" : "false") + R"(},
            {"type": "Box", "_fullBoxMesh": "#box/Intact", "_brokenBoxMesh": "#box/Broken"},
            {"type": "TemporaryObject", "_automaticStart": false, "_lifetime": 1}],
         "children": [
            {"name": "Intact"},
            {"name": "Broken", "active": false, "children": [
                {"name": "Piece", "position": )" +
           piece + R"(, "components": [
                    {"type": "RigidBody", "_useGravity": false},
                    {"type": "BoxCollider", "_size": [0.8, 0.8, 0.1]},
                    {"type": "BoxShatter"}]}]}]})" +
           shots + extra;
}

struct BoxWorld {
    BoxWorld(bool authoredTrigger, const std::string& piece, const std::string& extra = "") {
        scene = &world.LoadObjects(BoxScene(authoredTrigger, piece, extra));
        box = scene->Find("Box")->GetComponent<game::Box>();
        // Turns off the echo only: Recent still holds the lines, which the pellet test counts.
        world.engine->GetLog().SetEcho(false);
    }
    // Bullet `index`, from 3 units in front of the box at `height`, straight into it.
    void Fire(int index, float height) {
        platform::SceneObject& shot = *scene->Find("shot" + std::to_string(index));
        // At 10 units a second the bullet needs about 0.25 s to reach the box's front at z = -0.5.
        shot.GetTransform().SetPosition({0.0f, height, -3.0f});
        shot.SetActive(true);
        auto& projectile = *shot.GetComponent<game::Projectile>();
        projectile.SetProjectileSettings(2.0f, 2.0f);
        projectile.PhysicsActivity(true);
        shot.GetComponent<platform::RigidBody>()->SetVelocity({0.0f, 0.0f, 10.0f});
    }
    const platform::Collider& Collider() const {
        return *scene->Find("Box")->GetComponent<platform::Collider>();
    }
    const platform::RigidBody& Piece() const {
        return *scene->Find("Box/Broken/Piece")->GetComponent<platform::RigidBody>();
    }

    testing_support::GameTestEngine world;
    platform::Scene* scene = nullptr;
    game::Box* box = nullptr;
};

TEST(Box, AProjectilePassingIntoItBreaksItOnceAndPushesThePieceAlongItsFlight) {
    // The piece's front face is at 0.3 - 0.05 = 0.25, inside the box. As a trigger the box lets
    // the bullet through, so the bullet breaks it at z = -0.5 and has 0.75 units left to the
    // piece, about 0.08 s.
    BoxWorld world(true, "[0, 0, 0.3]");
    world.Fire(0, 0.1f);
    world.world.SecondsUntil([&] { return world.box->IsDestroyed(); }, 1.0);
    ASSERT_TRUE(world.box->IsDestroyed());
    EXPECT_FALSE(world.scene->Find("Box/Intact")->ActiveSelf());
    EXPECT_TRUE(world.scene->Find("Box/Broken")->ActiveSelf());
    const double sinceBreak =
        world.world.SecondsUntil([&] { return glm::length(world.Piece().Velocity()) > 0.0f; }, 0.3);
    const Vec3 push = world.Piece().Velocity();
    ASSERT_GT(glm::length(push), 0.5f) << "the bullet struck the piece behind the box's front";
    // Above 0.95 allows about 18 degrees off the flight. The length assertion before it keeps a
    // zero vector out of `normalize`.
    EXPECT_GT(glm::dot(glm::normalize(push), Vec3(0.0f, 0.0f, 1.0f)), 0.95f);

    world.Fire(1, -0.2f);
    // Breaking again would restart the countdown of 1 s when the second bullet passed in.
    world.world.Frames(static_cast<int>((1.05 - sinceBreak) / FrameTime));
    EXPECT_TRUE(world.box->IsDestroyed());
    EXPECT_FALSE(world.scene->Find("Box")->ActiveSelf()) << "switched off 1 s after it broke";
}

// `weapons` is a borrowed pointer, so the text behind it has to outlive the cases, as the strings
// at namespace scope do.
struct WeaponCase {
    const char* name;
    const char* weapons;  // objects
    bool trigger;         // after the start of movement
    std::size_t sprays;   // kept by the box
};

void PrintTo(const WeaponCase& weapon, std::ostream* out) {
    *out << weapon.name;
}

// Layer 8 stands for the hero's weapons in these cases and 0 for an enemy's. The kind alone is not
// enough: a spray on layer 0 does not make the box solid.
std::string Weapon(const char* name, const char* kind, int layer) {
    return std::string(R"(, {"name": ")") + name + R"(", "layer": )" + std::to_string(layer) +
           R"(, "components": [{"type": ")" + kind + R"("}]})";
}

const std::string Spray = Weapon("Spray", "ParticleFiring", 8);
const std::string Gun = Weapon("Gun", "BulletFiring", 8);
const std::string Knife = Weapon("Knife", "KnifeFiring", 8);
const std::string EnemySpray = Weapon("Enemy Spray", "ParticleFiring", 0);
// Has to come after Spray and Gun, since strings at namespace scope are initialised in the order
// they stand in the file.
const std::string SprayThenGun = Spray + Gun;

class BoxWeapon : public ::testing::TestWithParam<WeaponCase> {};

TEST_P(BoxWeapon, AtEachStartOfMovementTheHerosFirstWeaponDecidesWhetherTheBoxIsSolid) {
    // Authored the other way, to see the change.
    BoxWorld world(!GetParam().trigger, "[0, 0, 0]", GetParam().weapons);
    world.world.Frames(2);
    EXPECT_EQ(world.Collider().IsTrigger(), !GetParam().trigger)
        << "the authored setting until the hero moves";
    game::EventsManager::Instance->StartMoving();
    // No frame runs in between, so the collider has to change within the StartMoving call.
    EXPECT_EQ(world.Collider().IsTrigger(), GetParam().trigger);
    EXPECT_EQ(world.box->FiringSystems().size(), GetParam().sprays);
}

// In the last case the later gun does not undo the solid setting, and the spray is still kept.
INSTANTIATE_TEST_SUITE_P(Box, BoxWeapon,
                         ::testing::Values(WeaponCase{"ASprayIsSolid", Spray.c_str(), false, 1},
                                           WeaponCase{"AGunIsATrigger", Gun.c_str(), true, 0},
                                           WeaponCase{"AKnifeIsATrigger", Knife.c_str(), true, 0},
                                           WeaponCase{"AnEnemysSprayAloneIsATrigger", EnemySpray.c_str(),
                                                      true, 0},
                                           WeaponCase{"NoWeaponIsATrigger", "", true, 0},
                                           WeaponCase{"ASprayFirstThenAGunIsSolidKeepingTheSpray",
                                                      SprayThenGun.c_str(), false, 1}),
                         testing_support::CaseName());

TEST(Box, ADisabledBoxNoLongerListensForTheStartOfMovement) {
    BoxWorld world(false, "[0, 0, 0]", Gun);
    game::Box& box = *world.box;
    // With a gun, StartMoving would turn this solid box into a trigger, as in the weapon cases, so
    // staying solid shows that it no longer reacts. Enabling it again does not bring the reaction
    // back.
    box.SetEnabled(false);
    box.SetEnabled(true);
    game::EventsManager::Instance->StartMoving();
    EXPECT_FALSE(world.Collider().IsTrigger());
}

// A spray on the hero's weapons' layer, 3 units in front of the box, shooting straight at it.
const char* const Shotgun = R"(,
    {"name": "Shotgun", "id": "shotgun", "layer": 8, "position": [0, 0, -3], "components": [
        {"type": "ParticleFiring", "_particleSystem": "#shotgun:ParticleEffect", "_particlesCount": 6},
        {"type": "ParticleEffect", "_playOnAwake": false, "_loop": false, "_duration": 0, "_rateOverTime": 0,
         "_startLifetime": 1, "_startSpeed": 20, "_coneAngle": 0, "_collision": true,
         "_collisionLifetimeLoss": 1, "_colliderForce": 0.5}]})";

TEST(Box, PelletsStrikingAPiecePushItAlongTheirFlightAndEachNotificationLogsAHit) {
    // The piece lies in front of the box, where it fell.
    BoxWorld world(true, "[0, 0, -1.2]", Shotgun);
    game::EventsManager::Instance->StartMoving();
    ASSERT_FALSE(world.Collider().IsTrigger());
    // Broken by a direct call, so no bullet adds to the push. The frame after it runs with the
    // piece switched on before the pellets are fired.
    world.box->BoxDestroy();
    world.world.Frames(1);
    world.scene->Find("Shotgun")->GetComponent<game::ParticleFiring>()->Fire({0.0f, 0.0f, 1.0f});
    world.world.SecondsUntil([&] { return glm::length(world.Piece().Velocity()) > 0.0f; }, 0.5);

    const Vec3 push = world.Piece().Velocity();
    // The expected speed is 3 units a second. The tolerance is a tenth of one pellet's share, so a
    // pellet lost or counted twice would fail. The wait ends at the first movement, so all six
    // have to have struck by then.
    EXPECT_NEAR(glm::length(push), 6 * 0.5f, 0.05f) << "six pellets of 0.5 N s on a body of 1 kg";
    EXPECT_GT(glm::dot(glm::normalize(push), Vec3(0.0f, 0.0f, 1.0f)), 0.99f);
    const auto& lines = world.world.engine->GetLog().Recent();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const platform::LogLine& line) {
                                return line.level == platform::LogLevel::Info && line.text == "H!";
                            }),
              1)
        << "the six pellets struck in one step";
}

}  // namespace
