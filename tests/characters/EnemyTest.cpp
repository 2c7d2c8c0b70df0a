/*
 * Drives two enemies through death, shooting, turning and aiming, and reads the results from their
 * materials, transforms and components. Load builds the scene and comes first in each test,
 * because the lookup helpers go through the scene pointer it sets. Enemy "a" is the one acted on,
 * while "b" shares its material assets and group list and so shows whether an effect spreads. The
 * orders go in through the enemy's Call methods and Die, and the tests that depend on time then
 * step the frames by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "characters/CharacterCustomizer.h"
#include "characters/CharacterScene.h"
#include "characters/CustomizeHair.h"
#include "characters/Enemy.h"
#include "characters/EnemyCombat.h"
#include "flow/EventsManager.h"
#include "platform/anim/AnimationController.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"
#include "weapons/FiringSystem.h"
#include "weapons/TemporaryObject.h"

namespace {

using platform::Color;
using platform::Vec3;

// A firing system that records the directions it was asked to fire in.
class RecordingFiring : public game::FiringSystem {
public:
    std::vector<Vec3> shots;

protected:
    // Storing the direction in place of launching anything lets a test count the shots and compare
    // their aim without a projectile in the scene.
    void FireLogic(Vec3 direction) override { shots.push_back(direction); }
};

void ExpectColor(const Color& actual, const Color& expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-6f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-6f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-6f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-6f) << what;
}

class EnemyTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world{characters_test::Assets};
    platform::Scene* scene = nullptr;
    // Both enemies are handed this same vector, and a death is expected to shorten it, so it has
    // to stay in place while they use it.
    std::vector<game::Target*> group;
    int enemyDeaths = 0;
    platform::EventConnection deathHeard;

    // Two enemies of one group sharing their material assets, a hub whose OnEnemyDie is counted, and
    // the hero's mark ahead of them.
    // The gun's muzzle, when given (JSON), is a child of the gun at the origin.
    void Load(bool changeEmission = true, const std::string& mark = "[0, 0, 10]", const std::string& muzzle = "") {
        // Without a muzzle the gun leaves out "_launcher" altogether. With one, the field refers
        // to the child by path, so the child has to be in the same object.
        const std::string gun =
            muzzle.empty()
                ? R"({"name": "Gun", "id": "gun", "components": [{"type": "RecordingFiring"}]})"
                : R"({"name": "Gun", "id": "gun", "components": [{"type": "RecordingFiring", "_launcher": "#gun/Muzzle"}],
                      "children": [{"name": "Muzzle", "position": )" +
                      muzzle + "}]}";
        // Registration comes before loading because the gun's JSON uses this type name.
        world.engine->Types().Register<RecordingFiring, game::FiringSystem>("RecordingFiring");
        // Enemy "a" alone takes the emission flag and the gun. Enemy "b" stands 3 units to the
        // side with the default flag and no firing system.
        scene = &world.LoadObjects(
            characters_test::Hub() + "," +
            characters_test::EnemyObject("a", "[0, 0, 0]", changeEmission, "#gun:RecordingFiring") + "," +
            characters_test::EnemyObject("b", "[3, 0, 0]") +
            ", " + gun + R"(, {"name": "Mark", "position": )" + mark + "}");
        // The list can be filled only now, since the enemies do not exist before the scene is
        // loaded.
        group = {A(), B()};
        A()->SetGroupList(group);
        B()->SetGroupList(group);
        // The hub in the scene just loaded carries the events manager, so subscribing has to wait
        // until after loading.
        deathHeard = game::EventsManager::Instance->OnEnemyDie.Subscribe([this] { ++enemyDeaths; });
    }

    game::Enemy* A() const { return scene->Find("a")->GetComponent<game::Enemy>(); }
    game::Enemy* B() const { return scene->Find("b")->GetComponent<game::Enemy>(); }
    game::EnemyCombat* CombatOfA() const { return scene->Find("a")->GetComponent<game::EnemyCombat>(); }
    platform::SceneObject* Mark() const { return scene->Find("Mark"); }
    platform::Renderer* Body(const std::string& enemy) const {
        return scene->Find(enemy + "/Body")->GetComponent<platform::SkinnedMeshRenderer>();
    }
    RecordingFiring* Gun() const { return scene->Find("Gun")->GetComponent<RecordingFiring>(); }
};

struct DeathColorCase {
    const char* name;
    bool changeEmission;
    Color whiteEmission;  // the white slot's "_Emission" after death (0.5 grey before)
};

class EnemyDeathColors : public EnemyTest, public ::testing::WithParamInterface<DeathColorCase> {};

TEST_P(EnemyDeathColors, DyingGreysItsOwnMaterialsOnlyAndEmissionOnlyWhenAsked) {
    Load(GetParam().changeEmission);
    A()->Die();

    // Slot 0 is the white material and slot 1 the red one, in the order the scene lists them. The
    // drawn materials are read, as these show what this one enemy looks like.
    const std::vector<const platform::Material*> slots = {Body("a")->DrawnMaterial(0),
                                                          Body("a")->DrawnMaterial(1)};
    // The white asset starts with an alpha of 0.5, as enemy "b" still shows below, so an alpha of
    // 1 here means that death also made it opaque.
    ExpectColor(slots[0]->GetColor("_Color"), {0.9f, 0.9f, 0.9f, 1.0f}, "white turns light grey, opaque");
    ExpectColor(slots[1]->GetColor("_Color"), {0.3f, 0.3f, 0.3f, 1.0f}, "pure red turns dark grey");
    ExpectColor(slots[0]->GetColor("_Emission"), GetParam().whiteEmission, "white slot's emission");
    EXPECT_FALSE(slots[1]->HasProperty("_Emission")) << "a missing property is not added";
    const auto* hair = scene->Find("a/Hair")->GetComponent<platform::MeshRenderer>()->DrawnMaterial(0);
    ExpectColor(hair->GetColor("_Color"), {0.3f, 0.3f, 0.3f, 1.0f}, "the active hair turns grey");

    // Had the grey been written into the asset itself, this enemy would have changed as well,
    // because both load the same files.
    ExpectColor(Body("b")->DrawnMaterial(0)->GetColor("_Color"), {1.0f, 1.0f, 1.0f, 0.5f},
                "the other enemy sharing the white asset keeps it");
    ExpectColor(Body("b")->DrawnMaterial(1)->GetColor("_Color"), {1.0f, 0.0f, 0.0f, 1.0f},
                "the other enemy sharing the red asset keeps it");
}

// When emission is greyed, 0.5 becomes 0.45, nine tenths of it. When it is kept, the 0.5 stays
// while the main colour still turns grey.
INSTANTIATE_TEST_SUITE_P(Emission, EnemyDeathColors,
                         ::testing::Values(DeathColorCase{"Greyed", true, {0.45f, 0.45f, 0.45f, 1.0f}},
                                           DeathColorCase{"Kept", false, {0.5f, 0.5f, 0.5f, 1.0f}}),
                         testing_support::CaseName());

TEST_F(EnemyTest, DyingLeavesTheGroupShowsTheDeathFaceStartsSwitchingOffAndAnnouncesOnce) {
    Load();
    A()->Die();

    EXPECT_TRUE(A()->IsDead());
    EXPECT_EQ(group, std::vector<game::Target*>{B()}) << "only the dead enemy leaves the shared list";
    EXPECT_EQ(scene->Find("a/Face")->GetComponent<platform::MeshRenderer>()->SharedMaterial()->AssetName(),
              "materials/FaceDead.json");
    EXPECT_EQ(scene->Find("b/Face")->GetComponent<platform::MeshRenderer>()->SharedMaterial()->AssetName(),
              "materials/FaceAlive.json");
    // The scene turns automatic start off, so a running countdown can only have been started by
    // the death.
    EXPECT_TRUE(scene->Find("a")->GetComponent<game::TemporaryObject>()->Counting());
    EXPECT_FALSE(scene->Find("b")->GetComponent<game::TemporaryObject>()->Counting());
    EXPECT_EQ(enemyDeaths, 1);

    // At sixty frames a second, 70 frames are about 1.17 seconds, just past the lifetime of 1.
    world.Frames(70);
    EXPECT_FALSE(scene->Find("a")->ActiveSelf()) << "switched off after its one-second lifetime";
    EXPECT_TRUE(scene->Find("b")->ActiveSelf());
    // Counting again after the switch-off shows that it does not announce the death a second time.
    EXPECT_EQ(enemyDeaths, 1);
}

TEST_F(EnemyTest, ADeadEnemyIgnoresEveryCallAndNeverTurnsAgain) {
    // The mark lies a quarter turn to the right, so any turning after death would show in the
    // heading.
    Load(true, "[10, 0, 0]");
    A()->CallReaction(Mark());
    A()->CallFirefight();
    // One frame lets the turn begin, so the death interrupts a movement that is under way.
    world.Frames(1);
    A()->Die();
    // The rotation is copied, not referenced, so it keeps the heading at death while the frames
    // below run.
    const platform::Quat heading = scene->Find("a")->GetTransform().Rotation();

    // The same calls that worked on the living enemy are repeated, with a shot added, and 30
    // frames give them time to show an effect.
    A()->CallReaction(Mark());
    A()->CallFirefight();
    A()->CallShoot(Mark()->GetTransform().Position());
    world.Frames(30);

    EXPECT_EQ(CombatOfA()->CurrentTarget(), nullptr);
    EXPECT_FLOAT_EQ(platform::math::Angle(scene->Find("a")->GetTransform().Rotation(), heading), 0.0f);
    EXPECT_FALSE(CombatOfA()->AlreadyShooted());
    EXPECT_TRUE(Gun()->shots.empty());
}

TEST_F(EnemyTest, OnlyTheFirstShotIsFiredTowardTheTargetPoint) {
    Load();
    A()->CallShoot({0.0f, 0.0f, 10.0f});
    // The second point lies along x and the first along z, so the direction recorded tells which
    // of the two calls was fired.
    A()->CallShoot({10.0f, 0.0f, 0.0f});

    // The size is asserted because the next line reads the first element, which would be out of
    // bounds if nothing had been fired.
    ASSERT_EQ(Gun()->shots.size(), 1u);
    EXPECT_NEAR(Gun()->shots[0].z, 1.0f, 1e-6f) << "a unit vector from the enemy toward the point";
    EXPECT_TRUE(scene->Find("a")->GetComponent<platform::AnimationController>()->IsTriggerSet("Shoot"));
}

// The bullet leaves the muzzle, held at shoulder height and to the side: the shot is aimed from
// there, so it flies through the target point rather than parallel to the line from the enemy's feet.
TEST_F(EnemyTest, TheShotIsAimedFromTheMuzzleThroughTheTargetPoint) {
    Load(true, "[0, 0, 10]", "[0.3, 1.5, 0.4]");
    const Vec3 target{-1.0f, 1.0f, 6.0f};
    A()->CallShoot(target);

    ASSERT_EQ(Gun()->shots.size(), 1u);
    // The difference is (-1.3, -0.5, 5.6), which gives about (-0.225, -0.087, 0.970). Aimed from
    // the enemy's feet the shot would rise, with y near +0.162, so the sign of y alone tells the
    // two apart.
    const Vec3 expected = glm::normalize(target - Vec3{0.3f, 1.5f, 0.4f});
    EXPECT_NEAR(Gun()->shots[0].x, expected.x, 1e-5f);
    EXPECT_NEAR(Gun()->shots[0].y, expected.y, 1e-5f);
    EXPECT_NEAR(Gun()->shots[0].z, expected.z, 1e-5f);
}

// The enemy at the origin faces +z; the mark stands to its right and above it.
struct TurnCase {
    const char* name;
    float timeScale;
};

class EnemyTurning : public EnemyTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(EnemyTurning, TurnsAboutTheVerticalOnlyAtARatePerScaledSecond) {
    // Seen from above, the mark is at exactly 90° to the right. Its height of 7 would tilt the
    // enemy if the vertical part of the direction were not dropped.
    Load(true, "[10, 7, 0]");
    world.engine->GetTime().SetTimeScale(GetParam().timeScale);
    A()->CallReaction(Mark());
    A()->CallFirefight();

    // The step is passed explicitly so that the expected angle can be worked out: 90 × 6 / 60 is
    // 9° in one frame at normal speed, and 1.8° at a time scale of 0.2.
    const float frame = 1.0f / 60.0f;
    world.Frames(1, frame);
    const platform::Transform& enemy = scene->Find("a")->GetTransform();
    const float turned = platform::math::Angle(enemy.Forward(), platform::math::Forward);
    // The firefight rate of 6 closes that fraction of the 90° turn per second of scaled time.
    EXPECT_NEAR(turned, 90.0f * 6.0f * frame * GetParam().timeScale, 0.05f);
    EXPECT_NEAR(enemy.Forward().y, 0.0f, 1e-6f);
    EXPECT_NEAR(enemy.Up().y, 1.0f, 1e-6f) << "no tilt toward the raised mark";

    // These are ten seconds of frames, but only two scaled seconds in slow motion, which still has
    // to be enough to finish the turn.
    world.Frames(600, frame);
    EXPECT_NEAR(enemy.Forward().x, 1.0f, 1e-4f) << "in the end it faces the mark's flat direction";
}

INSTANTIATE_TEST_SUITE_P(TimeScales, EnemyTurning,
                         ::testing::Values(TurnCase{"Normal", 1.0f}, TurnCase{"SlowMotion", 0.2f}),
                         testing_support::CaseName());

// The mark straight ahead at 10 units, at the height given: the upper spine pitches by the angle
// of elevation of the line to the mark, scaled by the cosine of that angle (the forward part of
// the direction in the bone's frame), down toward a lower mark; the lower spine turns 10° left.
struct BendCase {
    const char* name;
    float markHeight;
};

class EnemySpineBending : public EnemyTest, public ::testing::WithParamInterface<BendCase> {};

TEST_P(EnemySpineBending, AimingBendsTheSpineTowardTheMarkEveryLateFrame) {
    Load(true, "[0, " + std::to_string(GetParam().markHeight) + ", 10]");
    // The reaction supplies the target and the firefight call starts the aiming. With the reaction
    // alone the spine stays straight, as the last test shows.
    A()->CallReaction(Mark());
    A()->CallFirefight();
    world.Frames(1);

    // For a mark at height 5 the angle is about -26.57° and its cosine 0.894, so the pitch is
    // about -23.8°, upward. At height -4 it is 21.8° times 0.928, about 20.2° downward.
    const float elevation =
        std::atan2(-GetParam().markHeight, 10.0f);  // of the line from the mark to the enemy
    const float expectedPitch = glm::degrees(elevation) * std::cos(elevation);
    const platform::Transform& spine2 = scene->Find("a/Spine2")->GetTransform();
    EXPECT_LT(
        platform::math::Angle(spine2.LocalRotation(), platform::math::FromEuler({expectedPitch, 0.0f, 0.0f})),
        0.01f);
    const platform::Transform& spine = scene->Find("a/Spine")->GetTransform();
    EXPECT_LT(platform::math::Angle(spine.LocalRotation(), platform::math::FromEuler({0.0f, -10.0f, 0.0f})),
              0.01f);

    // The transform is held by reference, so the check below reads the new rotation without
    // another lookup.
    world.Frames(1);
    EXPECT_LT(platform::math::Angle(spine.LocalRotation(), platform::math::FromEuler({0.0f, -20.0f, 0.0f})),
              0.01f)
        << "without an animation restoring the pose, each late frame adds its turn";
}

INSTANTIATE_TEST_SUITE_P(MarkHeights, EnemySpineBending,
                         ::testing::Values(BendCase{"Below", -4.0f}, BendCase{"Level", 0.0f},
                                           BendCase{"Above", 5.0f}),
                         testing_support::CaseName());

TEST_F(EnemyTest, AttendingTurnsWithoutBendingTheSpine) {
    // The low mark matters: aiming at it would pitch the upper spine by about 20°, so an unchanged
    // rotation proves that no bending took place.
    Load(true, "[0, -4, 10]");
    A()->CallReaction(Mark());
    world.Frames(3);
    EXPECT_FLOAT_EQ(platform::math::Angle(scene->Find("a/Spine2")->GetTransform().LocalRotation(),
                                          platform::math::Identity()),
                    0.0f);
    EXPECT_FALSE(CombatOfA()->IsAiming());
}

}  // namespace
