#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flow/EventsManager.h"
#include "physics/BodyPart.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/RigidBody.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"
#include "support/VectorExpectations.h"
#include "weapons/BulletFiring.h"
#include "weapons/BulletPool.h"
#include "weapons/BulletProjectile.h"
#include "weapons/KnifeFiring.h"
#include "weapons/KnifePool.h"
#include "weapons/KnifeProjectile.h"

namespace {

// Counts the contacts that projectiles begin with its object.
class HitCounter : public platform::Behaviour {
public:
    void OnContactBegin(const platform::Collision& collision) override {
        if (collision.collider != nullptr && collision.collider->Object().GetComponent<game::Projectile>()) {
            ++hits;
        }
    }
    int hits = 0;
};

// A body part that takes every projectile it meets the way a body part that lets nothing stick
// does: the flight stops, physics goes off and the projectile is switched off, free in its pool.
class VanishingBodyPart : public game::BodyPart {
public:
    void OnContactBegin(const platform::Collision& collision) override {
        auto* projectile = collision.rigidBody != nullptr
                               ? collision.rigidBody->Object().GetComponent<game::Projectile>()
                               : nullptr;
        if (projectile == nullptr) {
            return;
        }
        ++hits;
        projectile->Flight()->Stop();
        projectile->PhysicsActivity(false);
        projectile->Object().SetActive(false);
    }
    int hits = 0;
};

// The pace of a physics step: normal play, and the combat phase's slow motion.
struct Pace {
    const char* name;
    float timeScale;
    float fixedStep;  // seconds
};

struct ShotCase {
    std::string name;
    Pace pace;
    float shootForce;  // the firing system's push per second, as weapons author it
    float distance;    // from the muzzle to the target's near face, world units
    bool bodyPart;     // the target is a body part on layer 10 rather than a wall
};

// A bullet shot along +z from the muzzle at the origin toward one thin target: a 5 cm wall, or a
// 10 cm body part on a kinematic bone.
std::string ShotScene(const ShotCase& shot) {
    const std::string z = std::to_string(shot.distance + 0.05f);
    const std::string target =
        shot.bodyPart ? R"({"name": "Target", "layer": 10, "position": [0, 0, )" + z +
                            R"(], "components": [{"type": "RigidBody", "_isKinematic": true},
                  {"type": "BoxCollider", "_size": [1, 1, 0.1]}, {"type": "VanishingBodyPart"}]})"
                      : R"({"name": "Target", "position": [0, 0, )" + std::to_string(shot.distance + 0.025f) +
                            R"(], "components": [{"type": "BoxCollider", "_size": [3, 3, 0.05]},
                  {"type": "HitCounter"}]})";
    return R"({"name": "Events", "components": [{"type": "EventsManager"}]},
        {"name": "Bullets", "components": [{"type": "BulletPool", "_prefab": "templates/Bullet.json"}]},
        {"id": "muzzle", "name": "Muzzle"},
        {"name": "Gun", "components": [{"type": "BulletFiring", "_launcher": "#muzzle", "_startScale": 1,
            "_deathScale": 1, "_shootForce": )" +
           std::to_string(shot.shootForce) + "}]}, " + target;
}

void PrintTo(const ShotCase& shot, std::ostream* out) {
    *out << shot.name;
}

class BulletContact : public ::testing::TestWithParam<ShotCase> {
protected:
    BulletContact() {
        world.engine->Types().Register<HitCounter>("HitCounter");
        world.engine->Types().Register<VanishingBodyPart, game::BodyPart>("VanishingBodyPart");
    }
    testing_support::GameTestEngine world;
};

TEST_P(BulletContact, ABulletMeetsAThinTargetExactlyOnceAndNeverPassesIt) {
    const ShotCase& shot = GetParam();
    platform::Scene& scene = world.LoadObjects(ShotScene(shot));
    world.engine->GetTime().SetTimeScale(shot.pace.timeScale);
    world.engine->GetTime().SetFixedDeltaTime(shot.pace.fixedStep);
    scene.Find("Gun")->GetComponent<game::BulletFiring>()->Fire({0.0f, 0.0f, 1.0f});
    const auto& bullets = scene.Find("Bullets")->GetComponent<game::BulletPool>()->Objects();
    ASSERT_EQ(bullets.size(), 1u);
    const game::Projectile& bullet = *bullets[0];
    platform::SceneObject& target = *scene.Find("Target");
    const float farFace = shot.distance + (shot.bodyPart ? 0.1f : 0.05f);

    for (int frame = 0; frame < 120 && bullet.Object().ActiveSelf(); ++frame) {
        world.Frames(1);
        ASSERT_LT(bullet.GetTransform().Position().z, farFace) << "through the target in frame " << frame;
    }
    world.Frames(10);
    const int hits = shot.bodyPart ? target.GetComponent<VanishingBodyPart>()->hits
                                   : target.GetComponent<HitCounter>()->hits;
    EXPECT_EQ(hits, 1);
    EXPECT_FALSE(bullet.Object().ActiveSelf());
    EXPECT_TRUE(bullet.SelfRB()->IsKinematic());
}

constexpr Pace Play{"Play", 1.0f, 0.02f};
constexpr Pace SlowMotion{"SlowMotion", 0.2f, 0.0005f};

std::vector<ShotCase> ShotCases() {
    std::vector<ShotCase> cases;
    for (const Pace& pace : {Play, SlowMotion}) {
        for (const float force : {1000.0f, 4000.0f, 12000.0f}) {
            for (const float distance : {3.0f, 40.0f}) {
                for (const bool bodyPart : {false, true}) {
                    cases.push_back(
                        {std::string(pace.name) + "_Force" + std::to_string(static_cast<int>(force)) + "_At" +
                             std::to_string(static_cast<int>(distance)) + (bodyPart ? "_BodyPart" : "_Wall"),
                         pace, force, distance, bodyPart});
                }
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Steps, BulletContact, ::testing::ValuesIn(ShotCases()), testing_support::CaseName{});

struct ThrowCase {
    std::string name;
    Pace pace;
    float throwForce;  // the knife thrower's push per second
};

void PrintTo(const ThrowCase& toss, std::ostream* out) {
    *out << toss.name;
}

class KnifeContact : public ::testing::TestWithParam<ThrowCase> {
protected:
    testing_support::GameTestEngine world;
};

// A spinning knife keeps flying after it meets a wall (only a body part takes it), but it never
// passes through the 5 cm wall 10 units ahead.
TEST_P(KnifeContact, ASpinningKnifeNeverPassesAThinWall) {
    const ThrowCase& toss = GetParam();
    platform::Scene& scene =
        world.LoadObjects(R"({"name": "Events", "components": [{"type": "EventsManager"}]},
        {"name": "Knives", "components": [{"type": "KnifePool", "_prefab": "templates/Knife.json"}]},
        {"id": "muzzle", "name": "Muzzle"},
        {"name": "Thrower", "components": [{"type": "KnifeFiring", "_launcher": "#muzzle",
            "_angularForce": 20,
            "_projectileLifetime": 1.5, "_throwForce": )" +
                          std::to_string(toss.throwForce) + R"(}]},
        {"name": "Wall", "position": [0, 0, 10.025], "components": [{"type": "BoxCollider",
            "_size": [3, 3, 0.05]}]})");
    world.engine->GetTime().SetTimeScale(toss.pace.timeScale);
    world.engine->GetTime().SetFixedDeltaTime(toss.pace.fixedStep);
    scene.Find("Thrower")->GetComponent<game::KnifeFiring>()->Fire({0.0f, 0.0f, 1.0f});
    const game::Projectile& knife = *scene.Find("Knives")->GetComponent<game::KnifePool>()->Objects()[0];
    float farthest = 0.0f;
    for (int frame = 0; frame < 100 && knife.Object().ActiveSelf(); ++frame) {
        world.Frames(1);
        farthest = std::max(farthest, knife.GetTransform().Position().z);
        ASSERT_LT(knife.GetTransform().Position().z, 10.05f) << "through the wall in frame " << frame;
    }
    EXPECT_GT(farthest, 9.5f) << "the knife reached the wall";
}

std::vector<ThrowCase> ThrowCases() {
    std::vector<ThrowCase> cases;
    for (const Pace& pace : {Play, SlowMotion}) {
        for (const float force : {300.0f, 1500.0f}) {
            cases.push_back(
                {std::string(pace.name) + "_Force" + std::to_string(static_cast<int>(force)), pace, force});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Steps, KnifeContact, ::testing::ValuesIn(ThrowCases()), testing_support::CaseName{});

// One bullet or knife on its own, launched by hand.
class FlightTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;
    platform::Scene* scene = nullptr;

    template <class T>
    T& Load(const char* templateName) {
        scene = &world.LoadObjects(R"({"name": "Pool", "children": [{"template": ")" +
                                   std::string(templateName) + R"(", "name": "Projectile"}]})");
        return *scene->Find("Pool/Projectile")->GetComponent<T>();
    }
    // Frames of 0.02 s, one physics step each.
    void Frames(int count) { world.Frames(count, 0.02); }
};

TEST_F(FlightTest, ABulletGrowsToItsDefaultSizeKeepsItAndShrinksTowardItsDeathSize) {
    auto& bullet = Load<game::BulletProjectile>("templates/Bullet.json");
    const platform::Vec3 full = bullet.GetTransform().LocalScale();
    bullet.Object().SetActive(true);
    bullet.SetProjectileSettings(1.0f, 10.0f);
    bullet.SetScalesSettings(0.5f, 0.25f, 0.3f, 0.8f);
    bullet.Shoot(0.0f);
    testing_support::ExpectNear(bullet.GetTransform().LocalScale(), full * 0.5f);
    Frames(5);  // 0.1 s: a third of the growth
    const float growing = bullet.GetTransform().LocalScale().x / full.x;
    EXPECT_GT(growing, 0.5f);
    EXPECT_LT(growing, 1.0f);
    Frames(10);  // 0.3 s: growth has ended just short of the default size, and holds
    const platform::Vec3 held = bullet.GetTransform().LocalScale();
    EXPECT_NEAR(held.x / full.x, 1.0f, 0.06f);
    Frames(20);  // 0.7 s
    EXPECT_EQ(bullet.GetTransform().LocalScale(), held);
    Frames(8);  // 0.86 s: a third of the shrinking
    const float shrinking = bullet.GetTransform().LocalScale().x / full.x;
    EXPECT_LT(shrinking, 1.0f);
    EXPECT_GT(shrinking, 0.25f);
    EXPECT_TRUE(bullet.Object().ActiveSelf());
    // The lifetime is over after 1 s, by steps of 0.02 s summed in floats: the 50th step or the 51st.
    Frames(8);
    EXPECT_FALSE(bullet.Object().ActiveSelf());
    EXPECT_TRUE(bullet.SelfRB()->IsKinematic());
}

TEST_F(FlightTest, ABulletFiredAgainAfterItStuckKeepsNoTraceOfTheBody) {
    auto& bullet = Load<game::BulletProjectile>("templates/Bullet.json");
    const platform::Vec3 full = bullet.GetTransform().LocalScale();
    platform::SceneObject& body = world.engine->Scenes().ActiveScene()->CreateObject("Body", nullptr);
    body.GetTransform().SetLocalScale({3.0f, 3.0f, 3.0f});
    bullet.Object().SetActive(true);
    bullet.GetTransform().SetParent(&body.GetTransform());
    bullet.GetTransform().SetLocalScale({0.2f, 0.2f, 0.2f});
    bullet.SetProjectileSettings(1.0f, 10.0f);
    bullet.SetScalesSettings(1.0f, 1.0f, 0.3f, 0.8f);
    bullet.Shoot(100.0f);
    EXPECT_EQ(bullet.GetTransform().Parent(), &scene->Find("Pool")->GetTransform());
    EXPECT_EQ(bullet.GetTransform().LocalScale(), full);
    EXPECT_FALSE(bullet.SelfRB()->IsKinematic());
}

TEST_F(FlightTest, ALifetimeOfZeroEndsTheFlightAtOnce) {
    auto& bullet = Load<game::BulletProjectile>("templates/Bullet.json");
    bullet.Object().SetActive(true);
    bullet.SetProjectileSettings(0.0f, 10.0f);
    bullet.Shoot(4000.0f);
    EXPECT_FALSE(bullet.Object().ActiveSelf());
    EXPECT_FALSE(bullet.Flight()->IsProcessing());
}

TEST_F(FlightTest, AKnifeFliesAlongItsThrowDirectionAndSpinsAboutItsRightAxis) {
    auto& knife = Load<game::KnifeProjectile>("templates/Knife.json");
    knife.Object().SetActive(true);
    // The knife faces +x and is thrown along it: spinning turns its forward axis, not its path.
    knife.GetTransform().SetRotation(platform::math::LookRotation({1.0f, 0.0f, 0.0f}));
    knife.SetProjectileSettings(2.0f, 10.0f);
    knife.Throw(50.0f, 30.0f, {1.0f, 0.0f, 0.0f});
    Frames(20);
    const platform::Vec3 position = knife.GetTransform().Position();
    EXPECT_GT(position.x, 1.0f);
    EXPECT_NEAR(position.y, 0.0f, 1e-3f);
    EXPECT_NEAR(position.z, 0.0f, 1e-3f);
    // The spin stays about the knife's own right axis, which the spin itself never turns.
    const platform::Vec3 spin = knife.SelfRB()->AngularVelocity();
    EXPECT_GT(glm::length(spin), 7.0f) << "the cap on angular speed is lifted";
    testing_support::ExpectNear(platform::math::SafeNormalize(spin), knife.GetTransform().Right(), 1e-3f);
}

TEST_F(FlightTest, AKnifeThrownWithoutSpinDoesNotTurn) {
    auto& knife = Load<game::KnifeProjectile>("templates/Knife.json");
    knife.Object().SetActive(true);
    knife.SetProjectileSettings(2.0f, 10.0f);
    knife.Throw(50.0f, 0.0f, {0.0f, 0.0f, 1.0f});
    Frames(20);
    EXPECT_EQ(knife.SelfRB()->AngularVelocity(), platform::Vec3(0.0f));
    EXPECT_GT(knife.SelfRB()->MaxAngularVelocity(), 1e30f);
}

}  // namespace
