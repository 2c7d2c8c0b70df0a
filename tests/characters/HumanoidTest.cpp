/*
 * Checks a jointed humanoid from standing to lying on the floor: its bones and hinges, how
 * animation moves it, and how death hands it over to physics. Most tests build a HumanoidScene,
 * set the animator's parameters, step frames, and then either kill the body directly or fire a
 * projectile at it. Bone positions taken before an event are compared with later ones, which
 * relies on the ragdoll listing its bones in the same order each time. The last test loads a scene
 * file of its own in place of the helper.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "physics/BodyPart.h"
#include "physics/RagdollBone.h"
#include "physics/RagdollController.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Joint.h"
#include "platform/physics/RigidBody.h"
#include "support/CaseName.h"
#include "support/HumanoidScene.h"
#include "support/JointBend.h"
#include "weapons/Projectile.h"

namespace {

using platform::Vec3;
using testing_support::Bend;
using testing_support::HumanoidScene;
using testing_support::Measure;

// These paths start below the body's root. They build on each other, and constants in one source
// file are initialised from top to bottom, so their order must be kept.
const std::string Chest = "Pelvis/Spine/Chest";
const std::string Head = Chest + "/Head";
// Despite its name this is the forearm bone. The hand is a point at its lower end, and the item is
// its child.
const std::string HandR = Chest + "/UpperArmR/LowerArmR";
const std::string Item = HandR + "/Item";

std::vector<game::RagdollBone*> Bones(const HumanoidScene& humanoid) {
    return humanoid.body->GetComponent<game::RagdollController>()->RagdollBones();
}

TEST(Humanoid, EveryBoneIsAKinematicBodyOnTheBodyLayerAndAllButTheItemTakeHits) {
    HumanoidScene humanoid;
    const std::vector<game::RagdollBone*> bones = Bones(humanoid);
    // The feet have paths of their own but are not among the ragdoll's bones, so they are not in
    // this count.
    ASSERT_EQ(bones.size(), 13u) << "pelvis, spine, chest, head, four arm, four leg bones and the item";
    for (game::RagdollBone* bone : bones) {
        ASSERT_NE(bone, nullptr);
        const platform::SceneObject& object = bone->Object();
        EXPECT_EQ(object.Layer(), 10) << object.Name();
        // The fatal check protects the next line, which reads through the pointer.
        ASSERT_NE(bone->ThisRigidbody(), nullptr) << object.Name();
        EXPECT_TRUE(bone->ThisRigidbody()->IsKinematic()) << object.Name();
        auto* part = object.GetComponent<game::BodyPart>();
        if (object.Tag() == "Item") {
            EXPECT_EQ(part, nullptr) << "an item never takes a hit";
        } else {
            ASSERT_NE(part, nullptr) << object.Name();
            EXPECT_EQ(part->SelfEntity(), humanoid.character) << object.Name();
            EXPECT_EQ(part->Bone(), bone) << object.Name();
        }
    }
    // The loop above picks the item by its tag, so the tag itself is checked on the object known
    // to be the item.
    EXPECT_EQ(humanoid.Bone(Item).Tag(), "Item");
}

TEST(Humanoid, StandsAboutAPersonsHeightOnItsOrigin) {
    HumanoidScene humanoid;
    // The bone's position is its origin, and 0.23 is added to get from there to the top of the
    // head.
    const float headTop = humanoid.Bone(Head).GetTransform().Position().y + 0.23f;
    EXPECT_NEAR(headTop, 1.8f, 0.1f);
    for (const char* foot : {"Pelvis/ThighL/ShinL/Foot", "Pelvis/ThighR/ShinR/Foot"}) {
        EXPECT_NEAR(humanoid.Bone(foot).GetTransform().Position().y, 0.04f, 0.03f) << foot;
    }
}

TEST(Humanoid, DyingStopsTheAnimationAndDropsEveryBoneFromThePoseItHad) {
    HumanoidScene humanoid;
    auto* animator = humanoid.body->GetComponent<platform::AnimationController>();
    animator->SetBool("Aim", true);
    // One second lets the arms reach the aiming pose, so the body dies in a pose clearly different
    // from idle.
    humanoid.world.Frames(60);
    ASSERT_GT(humanoid.Bone(HandR).GetTransform().Position().z, 0.2f) << "aiming holds the hand forward";
    std::vector<Vec3> pose;
    for (game::RagdollBone* bone : Bones(humanoid)) {
        pose.push_back(bone->GetTransform().Position());
    }

    humanoid.character->Die();
    // Two frames are a thirtieth of a second, in which free fall covers about 5 mm. The 3 cm
    // allowed below therefore leaves room for falling but not for a jump to another pose.
    humanoid.world.Frames(2);

    EXPECT_FALSE(animator->Enabled());
    // Index i has to mean the same bone here as when the pose was recorded.
    const std::vector<game::RagdollBone*> bones = Bones(humanoid);
    for (std::size_t i = 0; i < bones.size(); ++i) {
        EXPECT_FALSE(bones[i]->ThisRigidbody()->IsKinematic()) << bones[i]->Object().Name();
        EXPECT_LT(glm::distance(bones[i]->GetTransform().Position(), pose[i]), 0.03f)
            << bones[i]->Object().Name() << " jumped out of the pose it died in";
    }
}

struct HingeCase {
    const char* name;
    const char* bone;
    float length;       // from the joint to the limb's far end, down the bone
    bool bendsForward;  // elbows bend the hand forward, knees the foot back
};

class Hinges : public ::testing::TestWithParam<HingeCase> {};

// A turn within the joint's twist range swings the limb's far end the way a person's bends.
TEST_P(Hinges, BendTheWayAPersonsDo) {
    HumanoidScene humanoid;
    const auto* joint = humanoid.Bone(GetParam().bone).GetComponent<platform::HingeJoint>();
    ASSERT_NE(joint, nullptr) << "a knee or an elbow turns about one axis alone";
    EXPECT_TRUE(joint->UseLimits());
    // Together the two limits make sure that the range covers 0 to 90 degrees, so the 45 degree
    // turn below is one the joint allows.
    EXPECT_LE(joint->LowLimit(), 0.0f);
    EXPECT_GE(joint->HighLimit(), 90.0f);
    // The limb starts hanging straight down and is turned about the joint's own axis. A forearm of
    // 0.28 ends with z at about +0.198, and a shin of 0.44 at about -0.311. An axis pointing the
    // other way would flip the sign.
    const Vec3 tip = platform::math::AngleAxis(45.0f, joint->Axis()) * Vec3(0.0f, -GetParam().length, 0.0f);
    EXPECT_EQ(tip.z > 0.0f, GetParam().bendsForward) << "far end at z " << tip.z;
    EXPECT_NEAR(tip.x, 0.0f, 1e-4f) << "bending stays in the limb's plane";
}

INSTANTIATE_TEST_SUITE_P(Humanoid, Hinges,
                         ::testing::Values(HingeCase{"KneeL", "Pelvis/ThighL/ShinL", 0.44f, false},
                                           HingeCase{"KneeR", "Pelvis/ThighR/ShinR", 0.44f, false},
                                           HingeCase{"ElbowL", "Pelvis/Spine/Chest/UpperArmL/LowerArmL", 0.28f, true},
                                           HingeCase{"ElbowR", "Pelvis/Spine/Chest/UpperArmR/LowerArmR", 0.28f, true}),
                         testing_support::CaseName());

// The chest's front, at the height the template gives it.
Vec3 ChestTarget(const HumanoidScene& humanoid) {
    return humanoid.Bone(Chest).GetTransform().Position() + Vec3(0.0f, 0.12f, 0.0f);
}

TEST(Humanoid, AHitKillsAndGivesTheHitBoneTheVelocityOfTheHit) {
    HumanoidScene humanoid;
    const Vec3 target = ChestTarget(humanoid);
    const float impact = 30.0f;  // newton seconds
    // The shot starts 2 units in front of the chest and flies at 40 units a second, so it arrives
    // after about 0.05 seconds, well within the second allowed.
    game::Projectile& shot = humanoid.Fire(target + Vec3(0.0f, 0.0f, 2.0f), {0.0f, 0.0f, -40.0f}, impact);
    ASSERT_TRUE(humanoid.RunUntilDeath(1.0));
    platform::RigidBody& chest = humanoid.Body(Chest);
    // An impulse divided by a mass is a change of velocity: 30 newton seconds on a 10 kg body
    // would give 3 units a second. The tolerance is a quarter of that, since the chest is also
    // joined to other bones.
    const float expected = impact / chest.Mass();
    EXPECT_NEAR(chest.Velocity().z, -expected, 0.25f * expected) << "pushed along the flight";
    EXPECT_NEAR(chest.Velocity().x, 0.0f, 0.25f * expected);
    EXPECT_FALSE(shot.Object().ActiveSelf()) << "with no weapon that lets it stick, the projectile vanishes";
    // The death has to be counted once, even though the body stays in the scene after the hit.
    EXPECT_EQ(humanoid.character->deaths, 1);
}

TEST(Humanoid, ALivingBodysBonesAreWhereTheAnimationPutsThem) {
    HumanoidScene humanoid;
    humanoid.body->GetComponent<platform::AnimationController>()->SetBool("Aim", true);
    humanoid.world.Frames(60);
    // The aimed forearm, struck from the right side where the idle arm never reaches.
    const Vec3 forearm = humanoid.Bone(HandR).GetTransform().TransformPoint({0.0f, -0.14f, 0.0f});
    // This height shows that the arm is really raised. Otherwise the shot could hit a hanging arm
    // and prove nothing about the animated pose.
    ASSERT_GT(forearm.y, 1.25f);
    // The path runs along x at the raised forearm's height, so bones still left in the idle pose
    // would not be struck there.
    humanoid.Fire(forearm + Vec3(2.0f, 0.0f, 0.0f), {-40.0f, 0.0f, 0.0f}, 6.0f);
    ASSERT_TRUE(humanoid.RunUntilDeath(0.5));
    const platform::RigidBody& hit = humanoid.Body(HandR);
    EXPECT_NEAR(hit.Velocity().x, -6.0f / hit.Mass(), 1.0f) << "the forearm took the push";
}

TEST(Humanoid, AShotBodyFallsToTheFloorWhereItStoodWithEveryLimbWithinItsJoint) {
    HumanoidScene humanoid;
    // The starting point is stored as a value before the shot, to measure later how far the body
    // has drifted.
    const Vec3 stood = humanoid.Bone("Pelvis").GetTransform().Position();
    humanoid.Fire(ChestTarget(humanoid) + Vec3(0.0f, 0.0f, 2.0f), {0.0f, 0.0f, -40.0f}, 30.0f);
    ASSERT_TRUE(humanoid.RunUntilDeath(1.0));

    // Knees and elbows bend one way only; a limb past its range has flipped through the body.
    std::vector<platform::HingeJoint*> hinges;
    for (const char* limb : {"Pelvis/ThighL/ShinL", "Pelvis/ThighR/ShinR", "Pelvis/Spine/Chest/UpperArmL/LowerArmL",
                             "Pelvis/Spine/Chest/UpperArmR/LowerArmR"}) {
        hinges.push_back(humanoid.Bone(limb).GetComponent<platform::HingeJoint>());
        // The hinges are read through these pointers in each of the frames below, so a missing one
        // ends the test here.
        ASSERT_NE(hinges.back(), nullptr) << limb;
    }
    // Degrees a bone may swing past a limit at a 20 ms step: a joint's limit takes hold only once it
    // is passed, so the hit's first step can carry an elbow ~10 degrees beyond; a flip through the
    // body would be far more.
    const float slack = 10.0f;
    // The joints are measured in each of the 120 frames, not just at the end, because a limb could
    // flip and swing back before the body comes to rest.
    for (int frame = 0; frame < 120; ++frame) {
        humanoid.world.Frames(1);
        for (const platform::HingeJoint* hinge : hinges) {
            // The twist is held against the hinge's own limits. The swing has no range of its own,
            // so only the slack is allowed.
            const Bend bend = Measure(*hinge);
            ASSERT_GE(bend.twist, hinge->LowLimit() - slack) << hinge->Object().Name() << " frame " << frame;
            ASSERT_LE(bend.twist, hinge->HighLimit() + slack) << hinge->Object().Name() << " frame " << frame;
            ASSERT_LE(bend.swing, slack) << hinge->Object().Name() << " frame " << frame;
        }
    }
    EXPECT_LT(humanoid.Bone(Head).GetTransform().Position().y, 0.4f) << "the head lies near the floor";
    const Vec3 pelvis = humanoid.Bone("Pelvis").GetTransform().Position();
    // The height is set to zero so that only the drift across the floor counts and not the fall
    // itself.
    EXPECT_LT(glm::length(Vec3(pelvis.x - stood.x, 0.0f, pelvis.z - stood.z)), 1.8f)
        << "the body falls where it stood";
    for (game::RagdollBone* bone : Bones(humanoid)) {
        EXPECT_GT(bone->GetTransform().Position().y, 0.0f) << bone->Object().Name() << " sank into the floor";
    }
}

TEST(Humanoid, AHitOnTheItemKillsNobody) {
    HumanoidScene humanoid;
    // The point is given in the item's own frame, so the aim follows wherever the arm holds it.
    const Vec3 item = humanoid.Bone(Item).GetTransform().TransformPoint({0.0f, -0.02f, 0.05f});
    game::Projectile& shot = humanoid.Fire(item + Vec3(0.0f, 0.0f, 2.0f), {0.0f, 0.0f, -40.0f}, 30.0f);
    // Half a second is about ten times what the shot needs to cover the 2 units, so a missing
    // death is not a matter of too little time.
    EXPECT_FALSE(humanoid.RunUntilDeath(0.5));
    EXPECT_TRUE(shot.Object().ActiveSelf()) << "only a body part acts on a projectile";
    // The shot started 2 units in front, so being this close or beyond shows that it did arrive.
    // Without this check, a shot that never got there would pass as well.
    EXPECT_LT(shot.GetTransform().Position().z, item.z + 0.3f) << "the shot reached the item";
}

// The far end of a forearm: where the hand is.
Vec3 Hand(const HumanoidScene& humanoid, const char* side) {
    // The offset matches the forearm length of 0.28 used in the elbow cases, and the side is "L"
    // or "R" as in the bone names.
    return humanoid.Bone(Chest + "/UpperArm" + side + "/LowerArm" + side).GetTransform().TransformPoint({0.0f, -0.28f, 0.0f});
}

// The highest value `measure` reaches over `seconds` of frames.
template <class Measure>
float Highest(HumanoidScene& humanoid, double seconds, Measure measure) {
    // The value before the first frame counts too, so a duration of zero returns the present
    // value.
    float highest = measure();
    // The duration becomes whole frames at sixty a second, with any fraction dropped: 0.2 seconds
    // are 12 frames. The scene stays advanced afterwards, so a second call carries on from there.
    for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
        humanoid.world.Frames(1);
        highest = std::max(highest, measure());
    }
    return highest;
}

TEST(HumanoidAnimation, AimingHoldsTheItemForwardAtShoulderHeight) {
    HumanoidScene humanoid;
    // The idle position has to be taken before aiming is switched on, as it is the baseline for
    // the reach.
    const Vec3 idle = Hand(humanoid, "R");
    humanoid.body->GetComponent<platform::AnimationController>()->SetBool("Aim", true);
    humanoid.world.Frames(60);
    const Vec3 aimed = Hand(humanoid, "R");
    EXPECT_GT(aimed.z, idle.z + 0.35f) << "the arm reaches forward";
    EXPECT_GT(aimed.y, 1.25f);
    EXPECT_GT(Hand(humanoid, "L").z, 0.3f) << "the other hand supports the item";
    EXPECT_GT(humanoid.Bone(Item).GetTransform().Forward().z, 0.8f) << "the item points ahead";
}

TEST(HumanoidAnimation, AShotKicksTheArmsUpAndTheyComeBack) {
    HumanoidScene humanoid;
    auto* animator = humanoid.body->GetComponent<platform::AnimationController>();
    animator->SetBool("Aim", true);
    humanoid.world.Frames(60);
    const float aimed = Hand(humanoid, "R").y;
    animator->SetTrigger("Shoot");
    // The kick is brief, so the peak over 12 frames is searched for instead of reading the height
    // at one chosen frame.
    EXPECT_GT(Highest(humanoid, 0.2, [&] { return Hand(humanoid, "R").y; }), aimed + 0.05f);
    humanoid.world.Frames(40);
    // The Aim flag is still set, so the animator has to return to aiming by itself once the shot
    // is over.
    EXPECT_EQ(animator->CurrentState(), "Aim");
    EXPECT_NEAR(Hand(humanoid, "R").y, aimed, 0.01f);
}

TEST(HumanoidAnimation, CallingForHelpWavesBothHandsAboveTheHead) {
    HumanoidScene humanoid;
    humanoid.body->GetComponent<platform::AnimationController>()->SetTrigger("Help");
    humanoid.world.Frames(60);
    // The head is measured after the animation has run, so the hands are compared with it in the
    // same pose.
    const float headTop = humanoid.Bone(Head).GetTransform().Position().y + 0.23f;
    EXPECT_GT(Hand(humanoid, "L").y, headTop);
    EXPECT_GT(Hand(humanoid, "R").y, headTop);
}

TEST(HumanoidAnimation, CheeringJumpsWithRaisedArms) {
    HumanoidScene humanoid;
    const float stood = humanoid.Bone("Pelvis").GetTransform().Position().y;
    humanoid.body->GetComponent<platform::AnimationController>()->SetTrigger("Saved");
    EXPECT_GT(Highest(humanoid, 1.0, [&] { return humanoid.Bone("Pelvis").GetTransform().Position().y; }),
              stood + 0.2f);
    // This search begins where the last one ended, so it covers the second second of the cheer.
    // Taking the lower of the two hands means both must be up at the same moment.
    EXPECT_GT(Highest(humanoid, 1.0, [&] { return std::min(Hand(humanoid, "L").y, Hand(humanoid, "R").y); }), 1.9f);
}

TEST(HumanoidAnimation, ChangingStatesNeverJumpsABone) {
    HumanoidScene humanoid;
    auto* animator = humanoid.body->GetComponent<platform::AnimationController>();
    const std::vector<game::RagdollBone*> bones = Bones(humanoid);
    std::vector<Vec3> last;
    for (game::RagdollBone* bone : bones) {
        last.push_back(bone->GetTransform().Position());
    }
    // Aim, shoot, lower the arms, call for help, cheer: the worst step of any bone in one frame.
    float worst = 0.0f;
    // The worst step and the last positions carry over from one run to the next, so the first
    // frame after a change of state is compared with the last frame before it.
    auto run = [&](int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            humanoid.world.Frames(1);
            for (std::size_t i = 0; i < bones.size(); ++i) {
                worst = std::max(worst, glm::distance(bones[i]->GetTransform().Position(), last[i]));
                last[i] = bones[i]->GetTransform().Position();
            }
        }
    };
    animator->SetBool("Aim", true);
    run(40);
    animator->SetTrigger("Shoot");
    run(40);
    animator->SetBool("Aim", false);
    run(40);
    animator->SetTrigger("Help");
    run(40);
    animator->SetTrigger("Saved");
    run(40);
    // At sixty frames a second, 0.12 units a frame is a speed of 7.2 units a second. A pose
    // switched without blending would show up as one larger step.
    EXPECT_LT(worst, 0.12f) << "units a bone moved in one frame";
}

struct PoseCase {
    const char* name;
    const char* trigger;  // "" for the idle pose
    bool aim;
};

class DyingIn : public ::testing::TestWithParam<PoseCase> {};

// Every pose the animation holds lies within the joints' limits, so a body that dies in it falls
// from it: no joint snaps a limb back into range.
TEST_P(DyingIn, APoseTheBodyFallsFromItWithoutALimbSnapping) {
    HumanoidScene humanoid;
    auto* animator = humanoid.body->GetComponent<platform::AnimationController>();
    animator->SetBool("Aim", GetParam().aim);
    // The first character is tested because comparing the pointer with "" would compare addresses,
    // not text. The idle and aim cases set no trigger.
    if (*GetParam().trigger != '\0') {
        animator->SetTrigger(GetParam().trigger);
    }
    // The body has 75 frames, or 1.25 seconds, to get into the pose before it dies in it.
    humanoid.world.Frames(75);
    const std::vector<game::RagdollBone*> bones = Bones(humanoid);
    std::vector<Vec3> last;
    for (game::RagdollBone* bone : bones) {
        last.push_back(bone->GetTransform().Position());
    }
    // The positions were taken just before this call, so the first frame checked is the one in
    // which physics takes over.
    humanoid.character->Die();
    for (int frame = 0; frame < 8; ++frame) {
        humanoid.world.Frames(1);
        for (std::size_t i = 0; i < bones.size(); ++i) {
            const Vec3 now = bones[i]->GetTransform().Position();
            // Gravity and the animation's own pace move a bone a few centimetres a frame here.
            EXPECT_LT(glm::distance(now, last[i]), 0.08f) << bones[i]->Object().Name() << " frame " << frame;
            // Moving the reference on each frame limits the step per frame, not the whole fall,
            // which may exceed 8 cm over the eight frames.
            last[i] = now;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Humanoid, DyingIn,
                         ::testing::Values(PoseCase{"Idle", "", false}, PoseCase{"Aim", "", true},
                                           PoseCase{"Help", "Help", false},
                                           PoseCase{"Cheer", "Saved", false}),
                         testing_support::CaseName());

// The scene of docs/ragdoll.png: the body let go at load, leaning back, lies on the floor at the
// moment of the picture.
TEST(Humanoid, ThePictureScenesBodyLiesOnTheFloor) {
    testing_support::GameTestEngine world;
    platform::LoadErrors errors;
    ASSERT_TRUE(world.engine->Scenes().LoadFileNow(STILLSHOT_TEST_FIXTURES "/characters/FallenHumanoid.json", errors))
        << errors.Format();
    // At sixty frames a second, 150 frames give the body 2.5 seconds to fall.
    world.Frames(150);
    const platform::Scene& scene = *world.engine->Scenes().ActiveScene();
    for (game::RagdollBone* bone : scene.Find("Body")->GetComponent<game::RagdollController>()->RagdollBones()) {
        const float height = bone->GetTransform().Position().y;
        EXPECT_GT(height, 0.0f) << bone->Object().Name();
        // The limit applies to every bone, the head included, so a body still sitting or propped
        // up would fail.
        EXPECT_LT(height, 0.45f) << bone->Object().Name() << " is not down";
    }
}

}  // namespace
