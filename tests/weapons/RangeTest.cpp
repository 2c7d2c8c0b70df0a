#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "characters/Target.h"
#include "flow/EventsManager.h"
#include "physics/RagdollBone.h"
#include "physics/RagdollController.h"
#include "platform/core/Keyboard.h"
#include "platform/core/SceneObject.h"
#include "platform/io/LoadErrors.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/HingeJoint.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"
#include "support/JointBend.h"
#include "support/ProgramRun.h"
#include "support/TemporaryFolder.h"
#include "weapons/Projectile.h"
#include "weapons/SwapableWeaponStorage.h"

namespace {

using platform::Vec3;

const std::filesystem::path RangeFile = std::filesystem::path(STILLSHOT_SOURCE_ASSETS) / "scenes" / "Range.json";
const std::string ChestBone = "Body/Pelvis/Spine/Chest";

// Degrees a limb may pass its joint's limit: a limit takes hold only once it is passed, so the hit's
// first 20 ms step can carry an elbow ~10 degrees beyond; a limb flipped through the body is far more.
constexpr float JointSlack = 10.0f;

// The shipped firing range in a game engine, at one physics pace.
struct Range {
    explicit Range(float timeScale = 1.0f, float fixedStep = 0.02f) {
        platform::LoadErrors errors;
        EXPECT_TRUE(world.engine->Scenes().LoadFileNow(RangeFile, errors)) << errors.Format();
        world.scene = world.engine->Scenes().ActiveScene();
        world.Frames(1);
        world.engine->GetTime().SetTimeScale(timeScale);
        world.engine->GetTime().SetFixedDeltaTime(fixedStep);
    }

    platform::SceneObject& Object(const std::string& path) const {
        platform::SceneObject* object = world.scene->Find(path);
        EXPECT_NE(object, nullptr) << "no object " << path;
        return *object;
    }
    bool Dead(const std::string& dummy) const { return Object(dummy).GetComponent<game::Target>()->IsDead(); }
    double Scaled() const { return world.engine->GetTime().SinceStart(); }

    // One frame in which `key` went down.
    void Press(platform::Key key) {
        world.engine->GetKeyboard().Press(key);
        world.Frames(1);
    }
    // The one object of a pool ("Bullets", "Knives") that is active; null when none or several are.
    platform::SceneObject* ActiveOf(const std::string& pool) const {
        platform::SceneObject* found = nullptr;
        for (platform::Transform* child : Object("Pools/" + pool).GetTransform().Children()) {
            if (child->Object().ActiveSelf()) {
                if (found != nullptr) {
                    return nullptr;
                }
                found = &child->Object();
            }
        }
        return found;
    }
    // The hit effects the pool holds now; once shown, one hangs below the part it was shown on.
    std::vector<platform::SceneObject*> HitEffects() const {
        std::vector<platform::SceneObject*> effects;
        for (platform::Transform* child : Object("Pools/HitEffects").GetTransform().Children()) {
            effects.push_back(&child->Object());
        }
        return effects;
    }

    testing_support::GameTestEngine world;
};

bool IsBelow(const platform::SceneObject& object, const platform::SceneObject& ancestor) {
    for (const platform::Transform* up = object.GetTransform().Parent(); up != nullptr; up = up->Parent()) {
        if (&up->Object() == &ancestor) {
            return true;
        }
    }
    return false;
}

// How far a limb has gone past its joint's limits: degrees beyond them (0 when within), and the bone.
struct JointExcess {
    float degrees = 0.0f;
    std::string bone;
};

void Keep(JointExcess& worst, float degrees, const platform::SceneObject& bone) {
    if (degrees > worst.degrees) {
        worst = {degrees, bone.Name()};
    }
}

// Every joint of a dummy's body against its limits (knees, elbows, hips, shoulders, spine, neck); the
// worst one. The held item's wrist is left out: the light item is flung at its hinge by the fall.
JointExcess WorstJointExcess(const Range& range, const std::string& dummy) {
    JointExcess worst;
    auto* ragdoll = range.Object(dummy + "/Body").GetComponent<game::RagdollController>();
    for (game::RagdollBone* bone : ragdoll->RagdollBones()) {
        const platform::SceneObject& object = bone->Object();
        if (object.Tag() == "Item") {
            continue;
        }
        if (const auto* hinge = object.GetComponent<platform::HingeJoint>()) {
            const testing_support::Bend bend = testing_support::Measure(*hinge);
            Keep(worst, std::max({hinge->LowLimit() - bend.twist, bend.twist - hinge->HighLimit(), bend.swing}), object);
        }
        if (const auto* cone = object.GetComponent<platform::CharacterJoint>()) {
            const testing_support::Bend bend = testing_support::Measure(*cone);
            Keep(worst,
                 std::max({cone->LowTwistLimit() - bend.twist, bend.twist - cone->HighTwistLimit(),
                           bend.swing - std::max(cone->Swing1Limit(), cone->Swing2Limit())}),
                 object);
        }
    }
    return worst;
}

// The normal physics pace, and the slow motion of combat with the short step it is played at, down to
// a fiftieth of real time.
struct PaceCase {
    const char* name;
    float timeScale;
    float fixedStep;  // scaled seconds a physics step
};

class RangeBulletHit : public ::testing::TestWithParam<PaceCase> {};

// The pistol (key D) aims at the chest of the dummy 8 units down the range. Its bullet makes
// exactly one contact, the chest's: one hit effect there, one death, the bullet gone and free; the
// body drops where it stood with no limb past its joint, at the normal pace and in slow motion.
TEST_P(RangeBulletHit, KillsTheChestsDummyWithOneContactAndItFallsWithinItsJoints) {
    Range range(GetParam().timeScale, GetParam().fixedStep);
    platform::SceneObject& dummy = range.Object("Dummy 8");
    platform::SceneObject& chest = range.Object("Dummy 8/" + ChestBone);
    const Vec3 stood = range.Object("Dummy 8/Body/Pelvis").GetTransform().Position();
    const Vec3 chestCentre = chest.GetTransform().TransformPoint({0.0f, 0.13f, 0.0f});
    const std::vector<platform::SceneObject*> effects = range.HitEffects();

    range.Press(platform::Key::D);
    platform::SceneObject* bullet = range.ActiveOf("Bullets");
    ASSERT_NE(bullet, nullptr) << "one bullet in flight";
    const double fired = range.Scaled();
    float furthest = bullet->GetTransform().Position().z;
    std::vector<Vec3> shownAt;  // where each hit effect was when it started playing
    std::vector<const platform::SceneObject*> shown;
    JointExcess worstJoint;
    while (range.Scaled() - fired < 2.0) {
        range.world.Frames(1);
        if (bullet->ActiveSelf()) {
            furthest = std::max(furthest, bullet->GetTransform().Position().z);
        }
        for (const platform::SceneObject* effect : effects) {
            if (IsBelow(*effect, dummy) && std::find(shown.begin(), shown.end(), effect) == shown.end()) {
                shown.push_back(effect);
                shownAt.push_back(effect->GetTransform().Position());
            }
        }
        const JointExcess now = WorstJointExcess(range, "Dummy 8");
        if (now.degrees > worstJoint.degrees) {
            worstJoint = now;
        }
    }

    EXPECT_TRUE(range.Dead("Dummy 8"));
    for (const char* other : {"Dummy 4", "Dummy 15", "Dummy 25"}) {
        EXPECT_FALSE(range.Dead(other)) << other;
    }
    ASSERT_EQ(shown.size(), 1u) << "one contact, one hit effect";
    EXPECT_LT(glm::distance(shownAt[0], chestCentre), 0.3f) << "the effect plays where the chest was struck";
    EXPECT_LT(furthest, chestCentre.z + 0.3f) << "the bullet never passed through the body";
    EXPECT_FALSE(bullet->ActiveSelf()) << "a bullet that may not stick vanishes at its contact";
    EXPECT_EQ(&game::EventsManager::Instance->CallBullet()->Object(), bullet) << "and is free in its pool";

    EXPECT_LT(range.Object("Dummy 8/" + ChestBone + "/Head").GetTransform().Position().y, 0.4f)
        << "the head lies near the floor";
    const Vec3 pelvis = range.Object("Dummy 8/Body/Pelvis").GetTransform().Position();
    EXPECT_LT(glm::length(Vec3(pelvis.x - stood.x, 0.0f, pelvis.z - stood.z)), 1.8f) << "it falls where it stood";
    EXPECT_LE(worstJoint.degrees, JointSlack) << worstJoint.bone << " went past its joint's limit";
}

// Once the dummy lies on the floor, the next bullet flies over it to the backstop and stops at the
// backstop's face, at either pace: a fast bullet passes through no wall.
TEST_P(RangeBulletHit, OverTheFallenBodyTheNextBulletStopsAtTheBackstop) {
    Range range(GetParam().timeScale, GetParam().fixedStep);
    range.Press(platform::Key::D);
    const double fired = range.Scaled();
    while (range.Scaled() - fired < 2.0) {
        range.world.Frames(1);
    }
    ASSERT_TRUE(range.Dead("Dummy 8"));
    const platform::Transform& backstop = range.Object("Backstop").GetTransform();
    const float face = backstop.Position().z - 0.5f * backstop.LossyScale().z;

    range.Press(platform::Key::D);
    platform::SceneObject* bullet = range.ActiveOf("Bullets");
    ASSERT_NE(bullet, nullptr);
    float furthest = bullet->GetTransform().Position().z;
    for (int frame = 0; frame < 600 && bullet->ActiveSelf(); ++frame) {
        range.world.Frames(1);
        if (bullet->ActiveSelf()) {
            furthest = std::max(furthest, bullet->GetTransform().Position().z);
        }
    }
    EXPECT_FALSE(bullet->ActiveSelf()) << "the backstop switched the bullet off";
    EXPECT_GT(furthest, 20.0f) << "it flew over the fallen body";
    EXPECT_LT(furthest, face + 0.1f) << "it never passed the backstop's face";
}

INSTANTIATE_TEST_SUITE_P(Paces, RangeBulletHit,
                         ::testing::Values(PaceCase{"NormalPace", 1.0f, 0.02f},
                                           PaceCase{"SlowMotion", 0.2f, 0.0005f},
                                           PaceCase{"DeepSlowMotion", 0.02f, 0.0005f}),
                         testing_support::CaseName());

// The knife thrower (key K) is the one weapon of the range whose projectiles may stick: its knife
// stays in the dummy 15 units away at twice the size it flew at, and falls with the bone it is in.
TEST(RangeKnife, StaysInTheBodyAtTwiceItsFlightSizeAndMovesWithTheFallingBone) {
    Range range;
    range.Press(platform::Key::K);
    platform::SceneObject* knife = range.ActiveOf("Knives");
    ASSERT_NE(knife, nullptr);
    ASSERT_NE(game::SwapableWeaponStorage::Instance, nullptr);
    EXPECT_TRUE(game::SwapableWeaponStorage::Instance->ProjectileAttachability()) << "the thrower is in hand";
    const Vec3 flightSize = knife->GetTransform().LossyScale();
    for (int frame = 0; frame < 60 && !range.Dead("Dummy 15"); ++frame) {
        range.world.Frames(1);
    }
    ASSERT_TRUE(range.Dead("Dummy 15"));
    ASSERT_TRUE(IsBelow(*knife, range.Object("Dummy 15/Body"))) << "the knife is held by a bone";
    EXPECT_TRUE(knife->ActiveSelf());
    const Vec3 stuckSize = knife->GetTransform().LossyScale();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(stuckSize[axis], 2.0f * flightSize[axis], 1e-3f) << "axis " << axis;
    }

    platform::Transform& bone = *knife->GetTransform().Parent();
    const Vec3 inBone = knife->GetTransform().LocalPosition();
    const Vec3 boneAtHit = bone.Position();
    range.world.Frames(60);
    EXPECT_GT(glm::distance(bone.Position(), boneAtHit), 0.2f) << "the bone fell";
    EXPECT_LT(glm::distance(knife->GetTransform().Position(), bone.TransformPoint(inBone)), 1e-3f)
        << "the knife kept its place in the bone";
}

// After a knife, the pistol is in hand again: its bullet vanishes at the body instead of sticking.
TEST(RangeKnife, ThePistolTakenBackInHandLetsNothingStick) {
    Range range;
    range.Press(platform::Key::K);
    range.Press(platform::Key::D);
    EXPECT_FALSE(game::SwapableWeaponStorage::Instance->ProjectileAttachability());
    platform::SceneObject* bullet = range.ActiveOf("Bullets");
    ASSERT_NE(bullet, nullptr);
    for (int frame = 0; frame < 60 && !range.Dead("Dummy 8"); ++frame) {
        range.world.Frames(1);
    }
    ASSERT_TRUE(range.Dead("Dummy 8"));
    EXPECT_FALSE(bullet->ActiveSelf());
    EXPECT_FALSE(IsBelow(*bullet, range.Object("Dummy 8")));
}

// The shotgun (key S) sprays pellets at the dummy 4 units away: they reach its body parts through
// particle contacts, kill it, show a hit effect on it and push it away from the gun.
TEST(RangePellets, KillTheNearDummyThroughParticleContactsAndPushItAway) {
    Range range;
    platform::SceneObject& dummy = range.Object("Dummy 4");
    const Vec3 chestAtShot = range.Object("Dummy 4/" + ChestBone).GetTransform().Position();
    const std::vector<platform::SceneObject*> effects = range.HitEffects();
    range.Press(platform::Key::S);
    for (int frame = 0; frame < 30 && !range.Dead("Dummy 4"); ++frame) {
        range.world.Frames(1);
    }
    ASSERT_TRUE(range.Dead("Dummy 4"));
    EXPECT_TRUE(std::any_of(effects.begin(), effects.end(),
                            [&](const platform::SceneObject* effect) { return IsBelow(*effect, dummy); }))
        << "a hit effect shows on the struck body";
    range.world.Frames(20);
    EXPECT_GT(range.Object("Dummy 4/" + ChestBone).GetTransform().Position().z, chestAtShot.z + 0.1f)
        << "the pellets push the body along their flight, away from the gun";
    for (const char* other : {"Dummy 8", "Dummy 15", "Dummy 25"}) {
        EXPECT_FALSE(range.Dead(other)) << other;
    }
}

struct ShotCase {
    const char* name;
    const char* key;
    const char* dummy;  // the one the weapon of that key aims at
};

class RangeRun : public ::testing::TestWithParam<ShotCase> {};

// The real program on the shipped range, one key pressed: exactly the dummy that key's weapon aims at
// dies, once, and the others stand.
TEST_P(RangeRun, EachKeysWeaponKillsTheDummyItAimsAtAndNoOther) {
    testing_support::TemporaryFolder folder;
    const auto input = folder.Write("input.json", std::string(R"([{"at": 0.5, "key": ")") + GetParam().key + R"("}])");
    const auto trace = folder.Path() / "trace.jsonl";
    const testing_support::ProgramOutcome outcome = testing_support::RunProgram(
        {"run", "--scene", RangeFile.string(), "--seconds", "2.5", "--input", input.string(), "--trace",
         trace.string(), "--trace-kinds", "death"},
        folder);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::vector<std::string> deaths;
    for (const platform::Json& record : testing_support::JsonLines(testing_support::ReadFile(trace))) {
        deaths.push_back(record["object"].get<std::string>());
        EXPECT_GE(record["real"].get<double>(), 0.5) << "nobody dies before the shot";
    }
    EXPECT_EQ(deaths, std::vector<std::string>{GetParam().dummy});
}

INSTANTIATE_TEST_SUITE_P(Range, RangeRun,
                         ::testing::Values(ShotCase{"PistolD", "D", "Dummy 8"},
                                           ShotCase{"KnifeK", "K", "Dummy 15"},
                                           ShotCase{"ShotgunS", "S", "Dummy 4"}),
                         testing_support::CaseName());

// The hit effect seen from outside: the program's watch of the first hit effect, once it is shown on
// the struck chest, starts playing a few centimetres from where the chest stood.
TEST(RangeRunWatch, TheHitEffectStartsPlayingAtTheStruckChest) {
    testing_support::TemporaryFolder folder;
    const auto input = folder.Write("input.json", R"([{"at": 0.5, "key": "D"}])");
    const auto trace = folder.Path() / "trace.jsonl";
    const std::string shown = "Dummy 8/" + ChestBone + "/HitEffect 1";
    const testing_support::ProgramOutcome outcome = testing_support::RunProgram(
        {"run", "--scene", RangeFile.string(), "--seconds", "1.5", "--input", input.string(), "--trace",
         trace.string(), "--trace-kinds", "watch", "--watch", "Dummy 8/" + ChestBone, "--watch",
         shown + ":ParticleEffect.isPlaying"},
        folder);
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::vector<Vec3> chest;
    bool started = false;
    for (const platform::Json& record : testing_support::JsonLines(testing_support::ReadFile(trace))) {
        if (record.contains("missing")) {
            continue;
        }
        const auto& p = record["position"];
        const Vec3 position(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
        if (record["object"] == "Dummy 8/" + ChestBone) {
            chest.push_back(position);
        } else if (!started && record["value"] == true) {
            started = true;
            ASSERT_FALSE(chest.empty());
            EXPECT_LT(glm::distance(position, chest.front() + Vec3(0.0f, 0.13f, 0.0f)), 0.3f);
        }
    }
    EXPECT_TRUE(started) << "the hit effect played on the chest";
}

}  // namespace
