#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/Player.h"
#include "flow/EventsManager.h"
#include "physics/BodyPart.h"
#include "physics/RagdollBone.h"
#include "platform/core/EventConnection.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/fx/ParticleEffect.h"
#include "platform/physics/RigidBody.h"
#include "support/CaseName.h"
#include "support/HumanoidScene.h"
#include "weapons/Projectile.h"
#include "weapons/SwapableWeaponStorage.h"

namespace {

using platform::Vec3;
using testing_support::HumanoidScene;

const std::string Chest = "Pelvis/Spine/Chest";
const Vec3 Flight{0.0f, 0.0f, -40.0f};  // from the front, into the body

// Where a shot from the front strikes the chest now.
Vec3 Muzzle(const HumanoidScene& humanoid) {
    return humanoid.Bone(Chest).GetTransform().TransformPoint({0.0f, 0.12f, 0.0f}) + Vec3(0.0f, 0.0f, 2.0f);
}

// The hub of the level, handing out two pooled hit effects in turn.
const char* const Hub = R"(,
    {"name": "Hub", "components": [{"type": "EventsManager"}]},
    {"name": "Spark 0", "active": false, "components": [{"type": "ParticleEffect"}]},
    {"name": "Spark 1", "active": false, "components": [{"type": "ParticleEffect"}]})";

TEST(BodyPart, EveryShotShowsAnEffectWhereItStruckButKillsOnlyOnce) {
    HumanoidScene humanoid(Hub);
    std::vector<platform::ParticleEffect*> sparks{
        humanoid.scene->Find("Spark 0")->GetComponent<platform::ParticleEffect>(),
        humanoid.scene->Find("Spark 1")->GetComponent<platform::ParticleEffect>()};
    std::size_t handedOut = 0;
    platform::EventConnection provider =
        game::EventsManager::Instance->OnCallingHitEffect.Subscribe([&]() -> platform::ParticleEffect* {
            return handedOut < sparks.size() ? sparks[handedOut++] : nullptr;
        });

    game::Projectile& first = humanoid.Fire(Muzzle(humanoid), Flight, 30.0f);
    ASSERT_TRUE(humanoid.RunUntilDeath(1.0));
    platform::SceneObject& chest = humanoid.Bone(Chest);
    const platform::Transform& spark = sparks[0]->GetTransform();
    EXPECT_TRUE(sparks[0]->Object().ActiveInHierarchy());
    EXPECT_TRUE(sparks[0]->IsEmitting());
    EXPECT_EQ(spark.Parent(), &chest.GetTransform()) << "the effect moves with the bone it struck";
    EXPECT_NEAR(chest.GetTransform().InverseTransformPoint(spark.Position()).z, 0.11f, 0.04f)
        << "at the chest's front face, where the shot struck";
    EXPECT_GT(glm::dot(spark.Forward(), Vec3(0.0f, 0.0f, -1.0f)), 0.9f)
        << "facing along the contact normal, away from the shooter";
    EXPECT_FALSE(first.Object().ActiveSelf());

    humanoid.world.Frames(6);
    game::Projectile& second = humanoid.Fire(Muzzle(humanoid), Flight, 30.0f);
    for (int frame = 0; frame < 30 && second.Object().ActiveSelf(); ++frame) {
        humanoid.world.Frames(1);
    }
    EXPECT_FALSE(second.Object().ActiveSelf()) << "the second shot struck the dead body";
    EXPECT_TRUE(sparks[1]->Object().ActiveInHierarchy()) << "and showed an effect of its own";
    EXPECT_EQ(humanoid.character->deaths, 1) << "a dead character is not killed again";
}

// Hit effects stay under the part they last struck, so a part in a long fight carries a pile of
// them. Attaching them during play must not reallocate the part's child list (the frame that
// shows the effect would pay for it): eight of them on the chest, more than a list sized for its
// own children has room for, leave its storage where it was when the part started.
TEST(BodyPart, AttachedEffectsDoNotGrowThePartsChildList) {
    constexpr int Effects = 8;
    std::string effects;
    for (int i = 0; i < Effects; ++i) {
        effects += R"(, {"name": "Spark )" + std::to_string(i) + R"(", "components": [{"type": "ParticleEffect"}]})";
    }
    HumanoidScene humanoid(effects);
    humanoid.world.Frames(1);
    platform::Transform& chest = humanoid.Bone(Chest).GetTransform();
    const platform::Transform* const* storage = chest.Children().data();

    for (int i = 0; i < Effects; ++i) {
        humanoid.scene->Find("Spark " + std::to_string(i))->GetTransform().SetParent(&chest, true);
    }
    EXPECT_EQ(chest.Children().data(), storage);
}

TEST(BodyPart, ATouchOfAnythingButAProjectileIsIgnored) {
    HumanoidScene humanoid(R"(,
        {"name": "Crate", "position": [0, 2.3, 0.02], "components": [
            {"type": "RigidBody", "_mass": 5}, {"type": "BoxCollider", "_size": [0.3, 0.3, 0.3]}]})");
    platform::SceneObject& crate = *humanoid.scene->Find("Crate");
    EXPECT_FALSE(humanoid.RunUntilDeath(1.0));
    EXPECT_LT(crate.GetTransform().Position().y, 2.0f) << "the crate came down on the head";
    EXPECT_TRUE(crate.ActiveSelf());
}

struct StickCase {
    const char* name;
    const char* kind;
    bool allowed;         // what the weapon in hand answers
    float size;           // the stuck projectile's world scale, its flight size being 1
    float forwardAlongZ;  // its forward axis against the flight (+1) or along it (-1)
};

class Sticking : public ::testing::TestWithParam<StickCase> {};

TEST_P(Sticking, AProjectileSticksWhereItStruckOnlyWhenTheWeaponAllowsIt) {
    HumanoidScene humanoid(R"(, {"name": "Weapons", "components": [{"type": "SwapableWeaponStorage"}]})",
                           GetParam().kind);
    const bool allowed = GetParam().allowed;
    platform::EventConnection answer =
        game::SwapableWeaponStorage::Instance->OnCheckProjectileAttachability.Subscribe(
            [allowed] { return allowed; });

    game::Projectile& shot = humanoid.Fire(Muzzle(humanoid), Flight, 30.0f);
    ASSERT_TRUE(humanoid.RunUntilDeath(1.0));
    platform::Transform& transform = shot.GetTransform();
    ASSERT_EQ(shot.Object().ActiveSelf(), allowed);
    if (!allowed) {
        return;
    }
    EXPECT_EQ(transform.Parent(), &humanoid.Bone(Chest).GetTransform());
    EXPECT_NEAR(transform.LossyScale().x, GetParam().size, 1e-4f);
    EXPECT_NEAR(transform.LossyScale().z, GetParam().size, 1e-4f);
    EXPECT_NEAR(transform.Forward().z, GetParam().forwardAlongZ, 0.1f);
    EXPECT_TRUE(shot.SelfRB()->IsKinematic()) << "a stuck projectile's physics is off";
    humanoid.world.Frames(30);
    EXPECT_EQ(transform.Parent(), &humanoid.Bone(Chest).GetTransform()) << "it stays in the falling body";
}

INSTANTIATE_TEST_SUITE_P(
    BodyPart, Sticking,
    ::testing::Values(StickCase{"BulletSticks", "BulletProjectile", true, 1.0f, -1.0f},
                      StickCase{"KnifeSticksAtTwiceItsSize", "KnifeProjectile", true, 2.0f, 1.0f},
                      StickCase{"BulletVanishes", "BulletProjectile", false, 1.0f, -1.0f},
                      StickCase{"KnifeVanishes", "KnifeProjectile", false, 2.0f, 1.0f}),
    testing_support::CaseName());

// An enemy's bullet in the hero's body: the hero's own weapon may allow sticking, yet nothing sticks
// in the hero.
TEST(BodyPart, NothingSticksInTheHero) {
    HumanoidScene humanoid(R"(, {"name": "Weapons", "components": [{"type": "SwapableWeaponStorage"}]})",
                           "BulletProjectile");
    platform::EventConnection answer =
        game::SwapableWeaponStorage::Instance->OnCheckProjectileAttachability.Subscribe([] { return true; });
    auto& hero = humanoid.scene->CreateObject("Hero").AddComponent<game::Player>();
    platform::SceneObject& chest = humanoid.Bone(Chest);
    chest.GetComponent<game::BodyPart>()->SetSelfInfo(&hero, chest.GetComponent<game::RagdollBone>());

    game::Projectile& shot = humanoid.Fire(Muzzle(humanoid), Flight, 30.0f);
    for (int frame = 0; frame < 60 && !hero.IsDead(); ++frame) {
        humanoid.world.Frames(1);
    }
    ASSERT_TRUE(hero.IsDead()) << "the shot struck the chest";
    EXPECT_FALSE(shot.Object().ActiveSelf()) << "it vanished instead of sticking";
    EXPECT_NE(shot.GetTransform().Parent(), &chest.GetTransform());
}

}  // namespace
