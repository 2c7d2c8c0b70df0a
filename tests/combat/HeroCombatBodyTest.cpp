#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "combat/Player.h"
#include "flow/EventsManager.h"
#include "physics/BodyPart.h"
#include "physics/RagdollBone.h"
#include "physics/RagdollController.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/EventConnection.h"
#include "platform/core/SceneObject.h"
#include "platform/io/JsonFile.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"
#include "weapons/BulletFiring.h"
#include "weapons/BulletPool.h"
#include "weapons/Projectile.h"
#include "weapons/SwapableWeaponStorage.h"

namespace {

constexpr const char* BodyPath = "Hero/Showcase Body";
constexpr const char* ChestPath = "Hero/Showcase Body/Pelvis/Spine/Chest";
constexpr const char* RigPath = "Hero/Camera Rig";
constexpr const char* MainCameraPath = "Hero/Camera Rig/Pivot/Main Camera";
constexpr int BodyLayer = 10;
constexpr float TapReach = 100.0f;  // world units, farther than any target of a level

struct SurfaceCase {
    const char* name;
    const char* surface;  // of the waypoint the hero stands on when the phase times out
};

void PrintTo(const SurfaceCase& c, std::ostream* out) {
    *out << c.name;
}

// The shipped hero on one waypoint, the level's hub and pools, a weapon storage whose weapon's
// projectiles stick where they strike, and an enemy's pistol six units ahead of the hero at gun height. The
// test plays a timed-out combat phase's outcome: the combat body is shown beside the path and the pistol
// fires one bullet at its chest.
class HeroCombatBodyTest : public ::testing::TestWithParam<SurfaceCase> {
protected:
    testing_support::GameTestEngine world;
    platform::Scene* scene = nullptr;
    game::Player* player = nullptr;
    std::vector<float> defeats;
    platform::EventConnection heardDefeat;
    platform::EventConnection sticking;

    void SetUp() override {
        const auto trace = world.folder.Path() / "trace.jsonl";
        std::string error;
        ASSERT_TRUE(world.engine->GetTrace().OpenFile(trace, error)) << error;
        world.engine->GetTrace().SetKinds({"death"});
        scene = &world.LoadObjects(std::string(R"(
            {"template": "templates/EventHub.json"},
            {"template": "templates/Pools.json"},
            {"name": "Start", "id": "start", "components": [{"type": "Waypoint", "_surface": ")") +
                                   GetParam().surface + R"("}]},
            {"template": "templates/Hero.json",
             "overrides": {":WaypointsHandler": {"_startWaypoint": "#start"}}},
            {"name": "Weapons", "components": [{"type": "SwapableWeaponStorage"}]},
            {"name": "Muzzle", "id": "muzzle", "position": [0, 1.35, 6]},
            {"name": "Pistol", "components": [{"type": "BulletFiring", "_launcher": "#muzzle",
                "_shootForce": 40, "_startScale": 1, "_deathScale": 1}]})");
        player = scene->Find("Hero/Player")->GetComponent<game::Player>();
        ASSERT_NE(player, nullptr);
        heardDefeat = game::EventsManager::Instance->OnDefeat.Subscribe(
            [this](float delay) { defeats.push_back(delay); });
        sticking = game::SwapableWeaponStorage::Instance->OnCheckProjectileAttachability.Subscribe(
            [] { return true; });
        // The run in first person: the body is hidden until the phase times out.
        game::EventsManager::Instance->StartGame();
        world.Frames(5);
    }

    platform::SceneObject& Find(const std::string& path) const { return *scene->Find(path); }
    const game::RagdollController& Ragdoll() const {
        return *Find(BodyPath).GetComponent<game::RagdollController>();
    }
    // The pool's bullets in flight.
    std::vector<const game::Projectile*> FlyingBullets() const {
        std::vector<const game::Projectile*> flying;
        for (const game::Projectile* bullet :
             Find("Pools/Bullets").GetComponent<game::BulletPool>()->Objects()) {
            if (bullet->Object().ActiveSelf()) {
                flying.push_back(bullet);
            }
        }
        return flying;
    }

    // Shows the combat body and fires at the chest's middle (its collider's centre sits 0.13 above
    // the bone), as the enemy's return fire does; the bullet fired.
    const game::Projectile* ReturnFire() {
        player->ActivateCombatBody();
        player->GetBodyPlace();
        world.Frames(1);
        const platform::Vec3 chest = Find(ChestPath).GetTransform().Position() + platform::Vec3(0, 0.13f, 0);
        const platform::Vec3 muzzle = Find("Muzzle").GetTransform().Position();
        Find("Pistol").GetComponent<game::BulletFiring>()->Fire(glm::normalize(chest - muzzle));
        const std::vector<const game::Projectile*> flying = FlyingBullets();
        EXPECT_EQ(flying.size(), 1u);
        return flying.empty() ? nullptr : flying.front();
    }

    // The main camera as the run leaves it: at the rig's first-person pose, looking along the path.
    const platform::Camera& FirstPersonView() const {
        Find(RigPath + std::string("/Pivot"))
            .GetTransform()
            .SetLocalRotation(
                Find(RigPath + std::string("/Poses/Default Axis")).GetTransform().LocalRotation());
        platform::Transform& camera = Find(MainCameraPath).GetTransform();
        camera.SetLocalPosition(
            Find(RigPath + std::string("/Poses/Default Camera")).GetTransform().LocalPosition());
        camera.SetLocalRotation(platform::Quat(1.0f, 0.0f, 0.0f, 0.0f));
        return *Find(MainCameraPath).GetComponent<platform::Camera>();
    }

    bool InBody(const platform::SceneObject& object) const {
        for (const platform::Transform* above = &object.GetTransform(); above != nullptr;
             above = above->Parent()) {
            if (&above->Object() == &Find(BodyPath)) {
                return true;
            }
        }
        return false;
    }

    static void CollectRenderers(platform::SceneObject& object, std::vector<platform::SceneObject*>& found) {
        if (object.GetComponent<platform::MeshRenderer>() != nullptr) {
            found.push_back(&object);
        }
        for (platform::Transform* child : object.GetTransform().Children()) {
            CollectRenderers(child->Object(), found);
        }
    }

    int DeathRecords() const {
        world.engine->GetTrace().Flush();
        std::ifstream in(world.folder.Path() / "trace.jsonl");
        int count = 0;
        for (std::string line; std::getline(in, line);) {
            const platform::Json record = platform::Json::parse(line);
            count += record["kind"] == "death" && record["object"] == "Hero/Player" ? 1 : 0;
        }
        return count;
    }
};

TEST_P(HeroCombatBodyTest, TheCombatBodyStandsFrozenWithBonesOnTheBodyLayerThatBelongToThePlayer) {
    player->ActivateCombatBody();
    world.Frames(2);
    EXPECT_TRUE(Find(BodyPath).ActiveInHierarchy());
    EXPECT_FALSE(Find(BodyPath).GetComponent<platform::AnimationController>()->Enabled());
    EXPECT_FALSE(Find(std::string(ChestPath) + "/Head/Glasses").ActiveSelf());
    ASSERT_GE(Ragdoll().RagdollBones().size(), 12u);
    int bodyParts = 0;
    for (const game::RagdollBone* bone : Ragdoll().RagdollBones()) {
        EXPECT_EQ(bone->Object().Layer(), BodyLayer) << bone->Object().Path();
        EXPECT_TRUE(bone->Object().GetComponent<platform::RigidBody>()->IsKinematic())
            << bone->Object().Path();
        if (const auto* part = bone->Object().GetComponent<game::BodyPart>()) {
            EXPECT_EQ(part->SelfEntity(), player) << bone->Object().Path();
            ++bodyParts;
        }
    }
    EXPECT_EQ(bodyParts, 12) << "every bone but the held item";
}

// The hero's own taps are rays from the main camera: while the combat body stands, none of them may
// land in it, and none of its visible parts may stand in front of the camera.
TEST_P(HeroCombatBodyTest, TheCombatBodyIsOutOfTheFirstPersonViewsWay) {
    player->ActivateCombatBody();
    player->GetBodyPlace();
    world.Frames(1);
    const platform::Camera& camera = FirstPersonView();
    world.Frames(1);
    auto* physics = world.engine->Service<platform::PhysicsWorld>();
    ASSERT_NE(physics, nullptr);
    const platform::Vec2 screen = world.engine->ScreenSize();
    constexpr int Steps = 12;
    for (int row = 0; row <= Steps; ++row) {
        for (int column = 0; column <= Steps; ++column) {
            const platform::Vec2 point{screen.x * static_cast<float>(column) / Steps,
                                       screen.y * static_cast<float>(row) / Steps};
            const platform::Ray ray = camera.ScreenPointToRay(point);
            platform::RaycastHit hit;
            if (physics->Raycast(ray.origin, ray.direction, TapReach, platform::LayerMask::All(), hit)) {
                EXPECT_FALSE(InBody(hit.collider->Object())) << "a tap at (" << point.x << ", " << point.y
                                                             << ") strikes " << hit.collider->Object().Path();
            }
        }
    }
    std::vector<platform::SceneObject*> parts;
    CollectRenderers(Find(BodyPath), parts);
    ASSERT_FALSE(parts.empty());
    for (const platform::SceneObject* part : parts) {
        const platform::Vec3 onScreen = camera.WorldToScreenPoint(part->GetTransform().Position());
        const bool inView = onScreen.z > camera.NearClipPlane() && onScreen.x > 0.0f &&
                            onScreen.x < screen.x && onScreen.y > 0.0f && onScreen.y < screen.y;
        EXPECT_FALSE(inView && onScreen.z < 1.0f) << part->Path() << " right in front of the camera";
    }
}

TEST_P(HeroCombatBodyTest, ABulletInTheChestKillsTheHeroOnceTheDeathCameraTakesOverAndTheBulletVanishes) {
    const auto cameraToDeathView = [this] {
        return glm::distance(Find(MainCameraPath).GetTransform().Position(),
                             Find("Hero/Death View Point").GetTransform().Position());
    };
    const float cameraAway = cameraToDeathView();
    const game::Projectile* fired = ReturnFire();
    ASSERT_NE(fired, nullptr);
    const game::Projectile& bullet = *fired;
    const platform::Transform* pool = bullet.GetTransform().Parent();
    for (int frame = 0; frame < 120 && !player->IsDead(); ++frame) {
        world.Frames(1);
    }
    ASSERT_TRUE(player->IsDead()) << "the bullet missed the combat body";
    world.Frames(30);

    EXPECT_EQ(defeats, std::vector<float>{game::Player::DefeatDelay});
    EXPECT_LT(cameraToDeathView(), cameraAway * 0.5f) << "the main camera glides to the death view point";
    EXPECT_EQ(DeathRecords(), 1);
    for (const game::RagdollBone* bone : Ragdoll().RagdollBones()) {
        EXPECT_FALSE(bone->Object().GetComponent<platform::RigidBody>()->IsKinematic())
            << bone->Object().Path();
    }
    // Nothing sticks in the hero: the bullet is back in its pool, switched off, not on a bone.
    EXPECT_FALSE(bullet.Object().ActiveSelf());
    EXPECT_EQ(bullet.GetTransform().Parent(), pool);
}

// The view pitches the whole hero about its feet; the combat body is stood up and levelled as the
// phase times out, in the same frame as the enemy aims. The aim is the middle of the body as it
// now stands (the physics world still holds the pitched pose of the last step), and a bullet from
// the muzzle toward it kills the hero.
TEST_P(HeroCombatBodyTest, TheReturnFiresAimPointIsTheMiddleOfTheBodyAsItStandsAndTheShotKills) {
    Find("Hero").GetTransform().SetEulerAngles({-40.0f, 0.0f, 0.0f});
    world.Frames(2);
    player->ActivateCombatBody();
    const platform::Vec3 feet = player->GetBodyPlace();
    const platform::Vec3 aim = player->CombatBodyCentre();

    EXPECT_GT(aim.y - feet.y, 0.8f) << "above the hips' lowest point";
    EXPECT_LT(aim.y - feet.y, 1.4f) << "below the chest's top";
    EXPECT_LT(glm::distance(platform::Vec3(aim.x, 0.0f, aim.z), platform::Vec3(feet.x, 0.0f, feet.z)), 0.2f)
        << "over the feet of the upright body";
    const platform::Vec3 muzzle = Find("Muzzle").GetTransform().Position();
    Find("Pistol").GetComponent<game::BulletFiring>()->Fire(glm::normalize(aim - muzzle));
    for (int frame = 0; frame < 120 && !player->IsDead(); ++frame) {
        world.Frames(1);
    }
    EXPECT_TRUE(player->IsDead()) << "the bullet missed the combat body";
    EXPECT_EQ(defeats, std::vector<float>{game::Player::DefeatDelay});
}

INSTANTIATE_TEST_SUITE_P(OnEachSurface, HeroCombatBodyTest,
                         ::testing::Values(SurfaceCase{"OnTheFloor", "Floor"},
                                           SurfaceCase{"OnARightWall", "WallRight"},
                                           SurfaceCase{"OnALeftWall", "WallLeft"}),
                         testing_support::CaseName());

}  // namespace
