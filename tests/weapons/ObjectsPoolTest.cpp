/*
 * Checks the object pools: when an object counts as free, when a new one is copied from the
 * template, and where it sits in the hierarchy. The fixture tests load a small scene from JSON
 * text, then make requests through the hub or call a pool directly, and compare the result with
 * the pool's list. A request reserves nothing, so a test has to switch the object on, or start an
 * effect playing, before the next request passes it over. The last test puts the bullet pool under
 * load through a firing component.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "flow/EventsManager.h"
#include "platform/fx/ParticleEffect.h"
#include "support/GameTestEngine.h"
#include "weapons/BulletFiring.h"
#include "weapons/BulletPool.h"
#include "weapons/HitEffectPool.h"
#include "weapons/KnifePool.h"
#include "weapons/Projectile.h"

namespace {

// A hub and one pool of each kind, the bullet pool with `bullets` pre-made bullets and a child
// without a projectile; the knife and hit-effect pools start empty. A plain body to hold objects.
std::string PoolScene(int bullets) {
    // The label comes first so that each bullet can be appended behind a comma; the list stays
    // valid JSON even with zero bullets.
    std::string children = R"({"name": "Label"})";
    for (int i = 0; i < bullets; ++i) {
        children +=
            R"(, {"template": "templates/Bullet.json", "name": "Bullet )" + std::to_string(i) + R"("})";
    }
    return R"({"name": "Events", "components": [{"type": "EventsManager"}]},
        {"name": "Bullets", "components": [{"type": "BulletPool", "_prefab": "templates/Bullet.json"}],
         "children": [)" +
           children + R"(]},
        {"name": "Knives", "components": [{"type": "KnifePool", "_prefab": "templates/Knife.json"}]},
        {"name": "Effects", "components": [{"type": "HitEffectPool", "_prefab": "templates/HitEffect.json"}]},
        {"name": "Body"})";
}

class ObjectsPoolTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;
    // Null until Load runs, and the accessors below dereference it unchecked, so each test calls
    // Load first.
    platform::Scene* scene = nullptr;

    void Load(int bullets) { scene = &world.LoadObjects(PoolScene(bullets)); }
    game::BulletPool& Bullets() const { return *scene->Find("Bullets")->GetComponent<game::BulletPool>(); }
    game::KnifePool& Knives() const { return *scene->Find("Knives")->GetComponent<game::KnifePool>(); }
    game::HitEffectPool& Effects() const {
        return *scene->Find("Effects")->GetComponent<game::HitEffectPool>();
    }
    // Reached through the static instance rather than through `scene`, so it too needs the scene's
    // Events object to be loaded.
    game::EventsManager& Hub() const { return *game::EventsManager::Instance; }
};

TEST_F(ObjectsPoolTest, StartTakesTheChildrenThatCarryTheKindAndSwitchesThemOff) {
    Load(3);
    // Three, although the pool has four children: the label carries no projectile. The loop below
    // indexes the list, hence the assertion.
    ASSERT_EQ(Bullets().Objects().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Bullets().Objects()[i]->Object().Name(), "Bullet " + std::to_string(i));
        EXPECT_FALSE(Bullets().Objects()[i]->Object().ActiveSelf());
    }
    EXPECT_TRUE(scene->Find("Bullets/Label")->ActiveSelf());
}

TEST_F(ObjectsPoolTest, AFreeObjectIsHandedOutAgainAndNothingIsCopied) {
    Load(3);
    game::Projectile* first = Hub().CallBullet();
    // Nobody switches the bullet on between requests, so it stays free and comes back each time.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Hub().CallBullet(), first);
    }
    EXPECT_EQ(first, Bullets().Objects()[0]);
    EXPECT_EQ(Bullets().Objects().size(), 3u);
}

TEST_F(ObjectsPoolTest, WithEveryObjectInUseARequestCopiesTheTemplateOnceAtTheEnd) {
    Load(2);
    for (game::Projectile* bullet : Bullets().Objects()) {
        bullet->Object().SetActive(true);
    }
    game::Projectile* copy = Hub().CallBullet();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(Bullets().Objects().size(), 3u);
    EXPECT_EQ(Bullets().Objects().back(), copy);
    EXPECT_EQ(copy->GetTransform().Parent(), &scene->Find("Bullets")->GetTransform());
    // A projectile readies itself and switches itself off when it is made.
    EXPECT_FALSE(copy->Object().ActiveSelf());
    // The earliest free object in list order is the one reused.
    Bullets().Objects()[1]->Object().SetActive(false);
    // With the copy on again, only index 1 of the three is free, so the request must pass over
    // index 0 and stop there.
    copy->Object().SetActive(true);
    EXPECT_EQ(Hub().CallBullet(), Bullets().Objects()[1]);
    EXPECT_EQ(Bullets().Objects().size(), 3u);
}

TEST_F(ObjectsPoolTest, AnEmptyPoolMakesItsFirstObjectOnTheFirstRequestAndReusesItOnceFree) {
    Load(0);
    game::Projectile* knife = Hub().CallKnife();
    ASSERT_NE(knife, nullptr);
    EXPECT_EQ(Knives().Objects().size(), 1u);
    knife->Object().SetActive(true);
    game::Projectile* second = Hub().CallKnife();
    EXPECT_NE(second, knife);
    // Both knives are free now, as the second was never switched on; the first wins by its place
    // in the list.
    knife->Object().SetActive(false);
    EXPECT_EQ(Hub().CallKnife(), knife);
    EXPECT_EQ(Knives().Objects().size(), 2u);
}

TEST_F(ObjectsPoolTest, AnObjectInUseIsNeverHandedOutTwice) {
    Load(3);
    std::vector<game::Projectile*> handedOut;
    // The first three requests use up the pre-made bullets and the other nine each add a copy: 3 +
    // 9 = 12.
    for (int i = 0; i < 12; ++i) {
        game::Projectile* bullet = Hub().CallBullet();
        ASSERT_NE(bullet, nullptr);
        EXPECT_EQ(std::count(handedOut.begin(), handedOut.end(), bullet), 0);
        // Marks the bullet as in use; without this the next request would return the same one.
        bullet->Object().SetActive(true);
        handedOut.push_back(bullet);
    }
    EXPECT_EQ(Bullets().Objects().size(), 12u);
}

TEST_F(ObjectsPoolTest, AKnifeOnUnderASwitchedOffBodyIsFreeWhereItIs) {
    Load(0);
    platform::SceneObject& body = *scene->Find("Body");
    game::Projectile* knife = Hub().CallKnife();
    knife->Object().SetActive(true);
    knife->GetTransform().SetParent(&body.GetTransform());
    EXPECT_NE(Hub().CallKnife(), knife);
    // The knife's own switch stays on; it becomes free because it is no longer active in the
    // hierarchy.
    body.SetActive(false);
    EXPECT_EQ(Hub().CallKnife(), knife);
    // The request itself neither switches the knife nor moves it back under the pool.
    EXPECT_TRUE(knife->Object().ActiveSelf());
    EXPECT_EQ(knife->GetTransform().Parent(), &body.GetTransform());
}

TEST_F(ObjectsPoolTest, AHitEffectIsFreeOnceItStoppedPlayingWhereverItWasShown) {
    Load(0);
    platform::ParticleEffect* effect = Hub().CallHitEffect();
    ASSERT_NE(effect, nullptr);
    effect->Object().SetActive(true);
    effect->Play();
    EXPECT_NE(Hub().CallHitEffect(), effect);
    // The effect's object stays switched on throughout, so being free depends here on playing, not
    // on the active state.
    effect->Stop();
    effect->Clear();
    EXPECT_EQ(Hub().CallHitEffect(), effect);
    EXPECT_EQ(Effects().Objects().size(), 2u);
}

TEST_F(ObjectsPoolTest, ReturnObjectAddsAnObjectOnceAndMovesItUnderThePool) {
    Load(1);
    platform::SceneObject& holder = *scene->Find("Body");
    game::Projectile* bullet = Bullets().Objects()[0];
    // Moved away first, so that the parent check at the end can only pass if the return moved it
    // back.
    bullet->GetTransform().SetParent(&holder.GetTransform());
    Bullets().ReturnObject(bullet);
    Bullets().ReturnObject(bullet);
    EXPECT_EQ(Bullets().Objects().size(), 1u);
    EXPECT_EQ(bullet->GetTransform().Parent(), &scene->Find("Bullets")->GetTransform());
}

// 500 shots, one a frame, through a pool of 10 bullets that live 0.3 s each: the pool grows only to
// the number of bullets in flight at once, and every bullet is back in the pool after its life.
TEST(ObjectsPoolShots, FiveHundredShotsLeaveEveryBulletFreeAfterItsLife) {
    testing_support::GameTestEngine world;
    platform::Scene& scene = world.LoadObjects(PoolScene(10) + R"(,
        {"id": "muzzle", "name": "Muzzle", "position": [0, 1, 0]},
        {"name": "Gun", "components": [{"type": "BulletFiring", "_launcher": "#muzzle",
            "_projectileLifetime": 0.3, "_startScale": 1, "_deathScale": 1}]})");
    auto& gun = *scene.Find("Gun")->GetComponent<game::BulletFiring>();
    // A reference to the pool's own list, so later counts include bullets added while firing.
    const auto& bullets = scene.Find("Bullets")->GetComponent<game::BulletPool>()->Objects();
    const auto inFlight = [&bullets] {
        return std::count_if(bullets.begin(), bullets.end(), [](const game::Projectile* bullet) {
            return bullet->Object().ActiveInHierarchy();
        });
    };
    std::ptrdiff_t peak = 0;
    for (int shot = 0; shot < 500; ++shot) {
        gun.Fire({0.0f, 0.0f, 1.0f});
        // Counted after the shot and before the frame advances, so the new bullet is included.
        // Since the pool copies only when no bullet is free, this peak also predicts its final
        // size.
        peak = std::max(peak, inFlight());
        world.Frames(1);
    }
    // 0.3 s of life at 60 frames a second keeps more than the 10 pre-made bullets in flight.
    EXPECT_GT(peak, 10);
    // 30 frames at 60 a second are 0.5 s, longer than the 0.3 s life of the last bullet fired.
    world.Frames(30);
    EXPECT_EQ(inFlight(), 0);
    // The pool never drops below its 10 pre-made bullets; a peak of 18, for example, would leave
    // exactly 18 in the list.
    EXPECT_EQ(static_cast<std::ptrdiff_t>(bullets.size()), std::max<std::ptrdiff_t>(10, peak));
    for (const game::Projectile* bullet : bullets) {
        EXPECT_EQ(bullet->GetTransform().Parent(), &scene.Find("Bullets")->GetTransform());
    }
}

}  // namespace
