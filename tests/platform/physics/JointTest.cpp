/*
 * Checks that joints come and go with the bodies they link, and that badly authored limits stop a
 * scene from loading. The ragdoll test switches part of a hierarchy off and on, then replaces the
 * scene, comparing the joints' own state with Bullet's constraint count after each change. The
 * BadJoint cases write a small scene around one joint and look for its place and message in the
 * load report.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "PhysicsTestKit.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/HingeJoint.h"
#include "support/CaseName.h"
#include "support/TemporaryFolder.h"

namespace {

using physics_testing::PhysicsScene;
using platform::Joint;
using platform::RigidBody;
using platform::SceneObject;
using testing_support::TemporaryFolder;

const std::string RagdollFile = STILLSHOT_TEST_FIXTURES "/physics/Ragdoll.json";
const std::string BallOnBox = STILLSHOT_TEST_FIXTURES "/physics/BallOnBox.json";

// A null body counts as live, so a joint with no connected body is judged by its own body alone.
bool Live(const RigidBody* body) {
    return body == nullptr || body->Object().ActiveInHierarchy();
}

// A joint holds exactly while both its bodies are live, and the Bullet world has one constraint for
// each joint that holds.
void ExpectHoldingMatchesBodies(PhysicsScene& scene) {
    int holding = 0;
    for (Joint* joint : scene.engine->FindComponents<Joint>()) {
        const bool live = Live(joint->OwnBody()) && Live(joint->ConnectedBody());
        // An expectation rather than an assertion, so one run names each joint that disagrees.
        EXPECT_EQ(joint->IsHolding(), live) << joint->Object().Name();
        holding += joint->IsHolding() ? 1 : 0;
    }
    // Asks Bullet itself, which catches a constraint left in the world by a joint that reports it
    // has let go.
    EXPECT_EQ(scene.World().NativeWorld().getNumConstraints(), holding);
}

TEST(Joints, LetGoWhenABodyLeavesAndAreDestroyedWithTheirBodies) {
    PhysicsScene scene(0.005f);
    platform::LoadErrors errors;
    ASSERT_TRUE(scene.engine->Scenes().LoadFileNow(RagdollFile, errors)) << errors.Format();
    // Makes the bones dynamic, whatever the file authored, so the joints carry a moving ragdoll.
    for (RigidBody* bone : scene.engine->FindComponents<RigidBody>()) {
        bone->SetKinematic(false);
    }
    scene.Steps(20);
    // The fixed count keeps the next check from passing on nothing: with no joints at all, zero
    // constraints would match zero holding.
    ASSERT_EQ(scene.World().NativeWorld().getNumConstraints(), 10);
    ExpectHoldingMatchesBodies(scene);

    // The upper body goes: its own joints and those of the arms and head hanging from it let go.
    platform::Scene& ragdoll = *scene.engine->Scenes().ActiveScene();
    ragdoll.Find("Character/Pelvis/Spine")->SetActive(false);
    scene.Steps(20);
    // Six of the ten constraints leave with the spine's subtree, and the same six must return once
    // it is active again.
    EXPECT_EQ(scene.World().NativeWorld().getNumConstraints(), 4);
    ExpectHoldingMatchesBodies(scene);
    ragdoll.Find("Character/Pelvis/Spine")->SetActive(true);
    scene.Steps(20);
    EXPECT_EQ(scene.World().NativeWorld().getNumConstraints(), 10);
    ExpectHoldingMatchesBodies(scene);

    // The next scene destroys the ragdoll, bodies and joints together, and steps on without them.
    ASSERT_TRUE(scene.engine->Scenes().LoadFileNow(BallOnBox, errors)) << errors.Format();
    // Steps after the load would run into any constraint still pointing at a destroyed body. The
    // ragdoll reference taken above belongs to the replaced scene and is not used from here on.
    scene.Steps(20);
    EXPECT_EQ(scene.World().NativeWorld().getNumConstraints(), 0);
    EXPECT_TRUE(scene.engine->FindComponents<Joint>().empty());
}

struct BadJointCase {
    const char* name;
    const char* joint;  // the joint component's JSON
    // What follows the component's path in the report: a colon and the type for a check across two
    // fields, or a further path for a fault in a single field.
    const char* message;
};

class BadJoint : public ::testing::TestWithParam<BadJointCase> {};

TEST_P(BadJoint, IsALoadErrorNamingTheFileAndTheComponent) {
    TemporaryFolder content;
    const auto file =
        content.Write("Broken.json", std::string(R"({"objects": [{"name": "Bone", "components": [
        {"type": "RigidBody"}, {"type": "SphereCollider"}, )") +
                                         GetParam().joint + "]}]}");
    PhysicsScene scene;
    platform::LoadErrors errors;
    EXPECT_FALSE(scene.engine->Scenes().LoadFileNow(file, errors));
    const std::string report = errors.Format();
    EXPECT_NE(report.find("Broken.json"), std::string::npos) << report;
    // The joint is written third, after the body and the collider, so its index is 2.
    EXPECT_NE(report.find(std::string("/objects/0/components/2") + GetParam().message), std::string::npos)
        << report;
}

// The half-turn case leaves _useLimits out, so a single limit's range is checked even when the
// limits are not switched on.
INSTANTIATE_TEST_SUITE_P(
    Limits, BadJoint,
    ::testing::Values(
        BadJointCase{"HingeLowAboveHigh",
                     R"({"type": "HingeJoint", "_useLimits": true, "_lowLimit": 40, "_highLimit": 10})",
                     ": 'HingeJoint': the low limit lies not above the high one"},
        BadJointCase{"HingeLimitPastHalfATurn", R"({"type": "HingeJoint", "_highLimit": 200})",
                     "/_highLimit"},
        BadJointCase{"TwistLowAboveHigh",
                     R"({"type": "CharacterJoint", "_lowTwistLimit": 30, "_highTwistLimit": -30})",
                     ": 'CharacterJoint': the low twist limit lies not above the high one"}),
    testing_support::CaseName());

}  // namespace
