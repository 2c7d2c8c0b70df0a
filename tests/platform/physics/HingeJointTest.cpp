/*
 * Hangs a weightless capsule from a hinge and pushes it with a steady torque to see which turns
 * the hinge allows. HungBone builds the body, joint and Twisted driver in a PhysicsScene; the
 * driver adds its torque at each physics step while the test advances the scene. The tests then
 * read the pose back as an angle about the hinge and a tilt away from it. Torque along the axis
 * tries the limits and the free swing, torque across it tries the locked directions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PhysicsTestKit.h"
#include "platform/physics/HingeJoint.h"
#include "support/CaseName.h"

namespace {

using physics_testing::PhysicsScene;
using platform::HingeJoint;
using platform::Quat;
using platform::RigidBody;
using platform::SceneObject;
using platform::Vec3;

// Turns a body hard about a world axis at every physics step.
class Twisted : public platform::Behaviour {
public:
    // Must be set before the first step, because OnPhysicsStep uses it unchecked.
    RigidBody* body = nullptr;
    Vec3 torque{0.0f};
    void OnPhysicsStep() override { body->AddTorque(torque); }
};

// A weightless capsule hung from the world by a hinge about world z at its top, pushed by `torque`.
struct HungBone {
    HungBone(PhysicsScene& scene, const platform::Json& hinge, Vec3 torque)
        : object(scene.At("Bone", {0.0f, 0.0f, 0.0f})) {
        object.GetTransform().SetLocalScale({0.2f, 0.5f, 0.2f});
        body = &object.AddComponent<RigidBody>();
        // Without gravity the torque is the only load, so a bone pushed across the axis has no
        // reason to leave angle zero.
        body->SetUseGravity(false);
        object.AddComponent<platform::CapsuleCollider>();
        joint = &static_cast<HingeJoint&>(scene.AddAuthored(object, "HingeJoint", hinge));
        auto& twisted = object.AddComponent<Twisted>();
        twisted.body = body;
        twisted.torque = torque;
    }

    // The bone's turn from its rest pose: the angle about z (right-handed, degrees), and how far its
    // long axis has tipped out of the hinge's plane (degrees).
    float HingeAngle() const {
        // A turn of a about z takes (0, -1, 0) to (sin a, -cos a, 0), so atan2(x, -y) gives a
        // back. At 60 degrees that is atan2(0.866, 0.5). The result wraps at 180 degrees.
        const Vec3 down = body->Rotation() * Vec3(0.0f, -1.0f, 0.0f);
        return glm::degrees(std::atan2(down.x, -down.y));
    }
    float OutOfPlane() const {
        const Vec3 down = body->Rotation() * Vec3(0.0f, -1.0f, 0.0f);
        const Vec3 side = body->Rotation() * Vec3(0.0f, 0.0f, 1.0f);
        // The first term sees the long axis tip; the second also sees a twist about that axis,
        // which leaves down.z at zero. Rounding can push a component just above 1, where asin and
        // acos return NaN, hence the clamps.
        return glm::degrees(std::max(std::asin(std::min(std::abs(down.z), 1.0f)),
                                     std::acos(std::min(std::abs(side.z), 1.0f))));
    }

    SceneObject& object;
    RigidBody* body = nullptr;
    HingeJoint* joint = nullptr;
};

// The anchor is in the bone's local units: with a y scale of 0.5, a local y of 1 lies half a unit
// above its centre.
const platform::Json LimitedHinge = {{"_anchor", {0, 1, 0}},
                                     {"_axis", {0, 0, 1}},
                                     {"_useLimits", true},
                                     {"_lowLimit", -30},
                                     {"_highLimit", 60}};

struct LimitCase {
    const char* name;
    float torque;  // about world z, the hinge's axis
    float expected;
};

class HingeLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(HingeLimit, HoldsTheTurnAtTheAuthoredAngleUnderALoadPastIt) {
    PhysicsScene scene(0.005f);
    HungBone bone(scene, LimitedHinge, {0.0f, 0.0f, GetParam().torque});
    float furthest = 0.0f;
    // 600 steps of 0.005 make 3 seconds, with the torque still pushing at the end. The largest
    // angle is kept along the way, since the final one would hide an early overshoot: the high
    // case may peak below 63 degrees, the low one below 33.
    for (int step = 0; step < 600; ++step) {
        scene.Steps(1);
        ASSERT_TRUE(bone.joint->IsHolding());
        furthest = std::max(furthest, std::abs(bone.HingeAngle()));
    }
    EXPECT_NEAR(bone.HingeAngle(), GetParam().expected, 2.0f);
    EXPECT_LT(furthest, std::abs(GetParam().expected) + 3.0f) << "it never swings far past the limit";
    EXPECT_LT(bone.OutOfPlane(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Sides, HingeLimit,
                         ::testing::Values(LimitCase{"High", 2.0f, 60.0f}, LimitCase{"Low", -2.0f, -30.0f}),
                         testing_support::CaseName());

TEST(HingeJoint, TurnsFreelyAboutItsAxisWithoutLimits) {
    PhysicsScene scene(0.005f);
    HungBone bone(scene, {{"_anchor", {0, 1, 0}}, {"_axis", {0, 0, 1}}}, {0.0f, 0.0f, 2.0f});
    float furthest = 0.0f;
    // Stops at 170 degrees, short of the wrap at 180; 400 steps, or 2 seconds, bound the wait if
    // the hinge sticks.
    for (int step = 0; step < 400 && furthest < 170.0f; ++step) {
        scene.Steps(1);
        furthest = std::max(furthest, std::abs(bone.HingeAngle()));
    }
    EXPECT_GT(furthest, 170.0f) << "it swings all the way up, past any limit";
    EXPECT_LT(bone.OutOfPlane(), 1.0f);
}

struct OffAxisCase {
    const char* name;
    Vec3 torque;  // square to the hinge's axis
};

class HingeOffAxis : public ::testing::TestWithParam<OffAxisCase> {};

TEST_P(HingeOffAxis, KeepsTheBoneInItsPlaneAndOnItsAnchor) {
    PhysicsScene scene(0.005f);
    HungBone bone(scene, LimitedHinge, GetParam().torque);
    // Taken before the first step, while the bone is in its rest pose; the same local point must
    // still be there after 2 seconds of load.
    const Vec3 anchor = bone.object.GetTransform().TransformPoint({0.0f, 1.0f, 0.0f});
    scene.Steps(400);
    EXPECT_LT(bone.OutOfPlane(), 1.0f);
    EXPECT_NEAR(bone.HingeAngle(), 0.0f, 1.0f);
    EXPECT_LT(glm::length(bone.object.GetTransform().TransformPoint({0.0f, 1.0f, 0.0f}) - anchor), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Axes, HingeOffAxis,
                         ::testing::Values(OffAxisCase{"AboutX", {2.0f, 0.0f, 0.0f}},
                                           OffAxisCase{"AboutY", {0.0f, 2.0f, 0.0f}}),
                         testing_support::CaseName());

}  // namespace
