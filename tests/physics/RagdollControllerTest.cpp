/*
 * Loads a small skeleton whose controller is given an armature but no list of bones, and checks
 * what loading alone has made of it. The bones must have been collected from the hierarchy and put
 * into the state in which the animation can drive them. The second test then switches the ragdoll
 * on and expects the opposite state: dynamic bodies and a stopped animation.
 */
#include <gtest/gtest.h>

#include <vector>

#include "physics/BodyPart.h"
#include "physics/RagdollBone.h"
#include "physics/RagdollController.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/RigidBody.h"
#include "support/GameTestEngine.h"

namespace {

// A skeleton authored without its bone list: dynamic bodies with continuous detection, a joint
// without projection, a bone that already has its RagdollBone, a held item, a switched-off bone and
// a non-bone child.
const char* const Skeleton = R"(
    {"name": "Body", "id": "body", "components": [
        {"type": "RagdollController", "_animator": "#body:AnimationController", "_skeletonArmature": "#hips"},
        {"type": "AnimationController", "enabled": false}],
     "children": [
        {"name": "Hips", "id": "hips", "components": [
            {"type": "RigidBody", "_collisionDetection": "ContinuousDynamic"}, {"type": "SphereCollider"}],
         "children": [
            {"name": "Mesh"},
            {"name": "Thigh", "id": "thigh", "components": [
                {"type": "RigidBody"}, {"type": "SphereCollider"}, {"type": "RagdollBone"},
                {"type": "CharacterJoint", "_connectedBody": "#hips"}],
             "children": [
                {"name": "Gun", "tag": "Item", "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}]}]},
            {"name": "Spare", "active": false, "components": [{"type": "RigidBody"}]}]}]})";

// No call prepares the ragdoll here: loading the objects has to be enough, and the list is read
// afterwards.
TEST(RagdollController, WithoutAnAuthoredListFindsTheSkeletonsBonesAndPreparesThem) {
    testing_support::GameTestEngine world;
    platform::Scene& scene = world.LoadObjects(Skeleton);
    platform::SceneObject& thigh = *scene.Find("Body/Hips/Thigh");
    // Collected as objects rather than components, so that the list can be compared with what the
    // scene finds by path.
    std::vector<platform::SceneObject*> bones;
    for (game::RagdollBone* bone : scene.Find("Body")->GetComponent<game::RagdollController>()->RagdollBones()) {
        bones.push_back(&bone->Object());
    }
    // Mesh is missing for want of a rigid body and Spare because it is inactive. The gun counts as
    // a bone although it is a held item.
    EXPECT_EQ(bones, (std::vector<platform::SceneObject*>{scene.Find("Body/Hips"), &thigh,
                                                         scene.Find("Body/Hips/Thigh/Gun")}))
        << "every active rigid body, in hierarchy order";
    // Adding the component without looking first would leave the thigh with two.
    EXPECT_EQ(thigh.GetComponents<game::RagdollBone>().size(), 1u) << "a bone's own RagdollBone is kept";
    for (platform::SceneObject* bone : bones) {
        auto* body = bone->GetComponent<platform::RigidBody>();
        EXPECT_TRUE(body->IsKinematic()) << bone->Name();
        EXPECT_EQ(body->DetectionMode(), platform::CollisionDetectionMode::Discrete) << bone->Name();
        // An equality of two conditions: the hips and the thigh must have a BodyPart, and the gun,
        // tagged Item, must not.
        EXPECT_EQ(bone->GetComponent<game::BodyPart>() != nullptr, bone->Tag() != "Item") << bone->Name();
    }
    EXPECT_TRUE(thigh.GetComponent<platform::CharacterJoint>()->EnableProjection());
    // The skeleton is authored with this component disabled, so finding it enabled shows that the
    // preparation switched it on.
    EXPECT_TRUE(scene.Find("Body")->GetComponent<platform::AnimationController>()->Enabled())
        << "a prepared ragdoll lets the animation drive it";
    EXPECT_EQ(scene.Find("Body/Hips/Spare")->GetComponent<game::RagdollBone>(), nullptr);
}

TEST(RagdollController, SwitchingOnMakesEveryBoneDynamicAndStopsTheAnimation) {
    testing_support::GameTestEngine world;
    platform::Scene& scene = world.LoadObjects(Skeleton);
    auto* ragdoll = scene.Find("Body")->GetComponent<game::RagdollController>();
    // The bones are kinematic at this point, as the test before shows, so the change seen below
    // comes from this call.
    ragdoll->SetRagdollActive(true);
    for (game::RagdollBone* bone : ragdoll->RagdollBones()) {
        EXPECT_FALSE(bone->ThisRigidbody()->IsKinematic()) << bone->Object().Name();
    }
    EXPECT_FALSE(scene.Find("Body")->GetComponent<platform::AnimationController>()->Enabled());
}

}  // namespace
