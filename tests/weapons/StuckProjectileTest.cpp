/*
 * Checks the life of a knife that sticks in a body: it grows to twice its flight size, follows the
 * body, counts as in use, and is thrown again once the body is switched off. KnifeFiring sends a
 * pooled knife at the enemy, and StickingBodyPart attaches it to the bone on contact. The tests
 * then move or switch off the enemy and read the knife's transform and the hub's CallKnife. The
 * type must be registered before the scene that names it is loaded, which is why the fixture does
 * so in its constructor.
 */
#include <gtest/gtest.h>

#include "flow/EventsManager.h"
#include "physics/BodyPart.h"
#include "platform/physics/Collision.h"
#include "platform/physics/RigidBody.h"
#include "support/GameTestEngine.h"
#include "support/VectorExpectations.h"
#include "weapons/KnifeFiring.h"
#include "weapons/KnifePool.h"
#include "weapons/KnifeProjectile.h"

namespace {

// A body part of a weapon that lets projectiles stick, doing what the hit rule does with a knife:
// stop its flight, switch its physics off, hold it at the contact point and show it at twice the
// size it flew at, whatever the bone's scale.
class StickingBodyPart : public game::BodyPart {
public:
    void OnContactBegin(const platform::Collision& collision) override {
        auto* knife = collision.rigidBody != nullptr
                          ? collision.rigidBody->Object().GetComponent<game::KnifeProjectile>()
                          : nullptr;
        if (knife == nullptr || collision.contactCount == 0) {
            return;
        }
        const platform::ContactPoint& contact = collision.contacts[0];
        // Read before the knife changes parent, while its local scale is still the one it flew
        // with.
        const platform::Vec3 size = knife->GetTransform().LocalScale() * 2.0f;
        knife->Flight()->Stop();
        knife->PhysicsActivity(false);
        platform::Transform& held = knife->GetTransform();
        held.SetParent(&GetTransform(), true);
        held.SetPositionAndRotation(contact.point, platform::math::LookRotation(-contact.normal));
        // With a local scale of 1, LossyScale gives the scale inherited from the bone alone. For a
        // knife of flight scale s the wanted size is 2s; under a bone scaled by 2 the division
        // leaves a local scale of s, which shows as 2s.
        held.SetLocalScale(platform::Vec3(1.0f));
        held.SetLocalScale(size / held.LossyScale());
    }
};

// A knife thrown without spin along +z at an enemy 4 units away whose one bone is scaled by 2.
class StuckProjectileTest : public ::testing::Test {
protected:
    StuckProjectileTest() {
        world.engine->Types().Register<StickingBodyPart, game::BodyPart>("StickingBodyPart");
    }

    void SetUp() override {
        scene = &world.LoadObjects(R"(
            {"name": "Events", "components": [{"type": "EventsManager"}]},
            {"name": "Knives", "components": [{"type": "KnifePool", "_prefab": "templates/Knife.json"}]},
            {"id": "muzzle", "name": "Muzzle"},
            {"name": "Thrower", "components": [{"type": "KnifeFiring", "_launcher": "#muzzle",
                "_throwForce": 300, "_angularForce": 0, "_projectileLifetime": 1}]},
            {"name": "Enemy", "position": [0, 0, 4], "children": [
                {"name": "Bone", "layer": 10, "scale": [2, 2, 2], "components": [
                    {"type": "RigidBody", "_isKinematic": true},
                    {"type": "BoxCollider", "_size": [0.3, 0.3, 0.3]}, {"type": "StickingBodyPart"}]}]})");
    }
    // The first object of the pool, which is the knife the first throw takes.
    game::Projectile& Knife() const {
        return *scene->Find("Knives")->GetComponent<game::KnifePool>()->Objects()[0];
    }
    // Steps of 0.02 s: 30 frames are 0.6 s, inside the knife's lifetime of 1 s, and 60 frames are
    // 1.2 s, beyond it.
    void Frames(int count) { world.Frames(count, 0.02); }

    testing_support::GameTestEngine world;
    platform::Scene* scene = nullptr;
};

TEST_F(StuckProjectileTest, AStuckKnifeShowsAtTwiceItsFlightSizeAndFollowsTheBody) {
    scene->Find("Thrower")->GetComponent<game::KnifeFiring>()->Fire({0.0f, 0.0f, 1.0f});
    // Taken before a frame has run, so the knife is in flight and not yet resized by the bone.
    const platform::Vec3 flightSize = Knife().GetTransform().LossyScale();
    Frames(30);
    platform::Transform& bone = scene->Find("Enemy/Bone")->GetTransform();
    ASSERT_EQ(Knife().GetTransform().Parent(), &bone);
    EXPECT_TRUE(Knife().Object().ActiveInHierarchy());
    testing_support::ExpectNear(Knife().GetTransform().LossyScale(), flightSize * 2.0f, 1e-5f);

    // Only the root of the enemy is moved below; the bone and the knife come along as its
    // descendants, so their offset must stay the same.
    const platform::Vec3 offset = Knife().GetTransform().Position() - bone.Position();
    scene->Find("Enemy")->GetTransform().SetPosition({1.5f, 0.5f, 4.0f});
    Frames(60);  // past the knife's lifetime: a stopped flight never switches it off
    EXPECT_TRUE(Knife().Object().ActiveInHierarchy());
    testing_support::ExpectNear(Knife().GetTransform().Position() - bone.Position(), offset, 1e-4f);
}

TEST_F(StuckProjectileTest, AStuckKnifeIsInUseUntilTheBodyIsOffAndThenFliesCleanAgain) {
    auto& thrower = *scene->Find("Thrower")->GetComponent<game::KnifeFiring>();
    thrower.Fire({0.0f, 0.0f, 1.0f});
    const platform::Vec3 defaultScale = Knife().GetTransform().LocalScale();
    Frames(30);
    game::Projectile* stuck = &Knife();
    EXPECT_NE(game::EventsManager::Instance->CallKnife(), stuck);

    // The knife hangs below the enemy, so switching the enemy off makes it inactive in the
    // hierarchy, and the hub offers it again.
    scene->Find("Enemy")->SetActive(false);
    EXPECT_EQ(game::EventsManager::Instance->CallKnife(), stuck);
    // The second throw has to undo what sticking changed: the parent, the scale and the
    // switched-off physics, each checked below.
    thrower.Fire({0.0f, 0.0f, 1.0f});
    EXPECT_EQ(stuck->GetTransform().Parent(), &scene->Find("Knives")->GetTransform());
    EXPECT_EQ(stuck->GetTransform().LocalScale(), defaultScale);
    EXPECT_TRUE(stuck->Object().ActiveInHierarchy());
    EXPECT_FALSE(stuck->SelfRB()->IsKinematic());
    Frames(5);
    EXPECT_GT(stuck->GetTransform().Position().z, 0.0f);
}

}  // namespace
