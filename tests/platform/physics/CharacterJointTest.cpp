#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PhysicsTestKit.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/HingeJoint.h"
#include "support/CaseName.h"

namespace {

using physics_testing::PhysicsScene;
using platform::CharacterJoint;
using platform::HingeJoint;
using platform::Quat;
using platform::RigidBody;
using platform::SceneObject;
using platform::Vec3;

struct JointAngles {
    float twist = 0.0f;   // degrees about the twist axis
    float swing2 = 0.0f;  // degrees of the swing about the axis square to both
    float swing1 = 0.0f;  // degrees of the swing about the swing axis
};

// Reads a joint's angles from the two objects' rotations, against the rest pose they had when the
// gauge was made: the own object's turn relative to its parent, in the joint frame (x the twist
// axis, z the swing axis), split into a twist about x after a swing about an axis square to x. The
// swing's angle is shared out between the two swing axes by its axis' components.
// A hinge reads the same way, its axis as the twist axis.
class JointGauge {
public:
    JointGauge(const platform::Joint& joint, Vec3 twistAxis, Vec3 swingAxis)
        : _joint(joint), _rest(Relative()) {
        const Vec3 twist = glm::normalize(twistAxis);
        const Vec3 swing = glm::normalize(swingAxis - twist * glm::dot(twist, swingAxis));
        _basis = glm::quat_cast(glm::mat3(twist, glm::cross(swing, twist), swing));
    }
    explicit JointGauge(const CharacterJoint& joint) : JointGauge(joint, joint.Axis(), joint.SwingAxis()) {}
    explicit JointGauge(const HingeJoint& joint) : JointGauge(joint, joint.Axis(), SquareTo(joint.Axis())) {}

    JointAngles Measure() const {
        Quat turn = glm::conjugate(_basis) * glm::conjugate(_rest) * Relative() * _basis;
        if (turn.w < 0.0f) {
            turn = -turn;
        }
        JointAngles angles;
        angles.twist = glm::degrees(2.0f * std::atan2(turn.x, turn.w));
        // Where the parent's twist axis lies seen from the own object: the swing tilted it there.
        const Vec3 seen = glm::conjugate(turn) * Vec3(1.0f, 0.0f, 0.0f);
        const Vec3 axis = glm::cross(seen, Vec3(1.0f, 0.0f, 0.0f));
        const float swing = glm::degrees(std::acos(std::clamp(seen.x, -1.0f, 1.0f)));
        if (glm::length(axis) > 1e-6f) {
            angles.swing2 = swing * axis.y / glm::length(axis);
            angles.swing1 = swing * axis.z / glm::length(axis);
        }
        return angles;
    }

    // Within the joint's limits, give or take `slack` degrees for the solver's give: a character
    // joint's twist within its range and its swing within the elliptic cone of the two swing limits;
    // a hinge's turn within its range, with no swing.
    bool Within(float slack) const {
        const JointAngles angles = Measure();
        if (const auto* hinge = dynamic_cast<const HingeJoint*>(&_joint)) {
            return angles.twist >= hinge->LowLimit() - slack && angles.twist <= hinge->HighLimit() + slack &&
                   std::abs(angles.swing1) <= slack && std::abs(angles.swing2) <= slack;
        }
        const auto& joint = static_cast<const CharacterJoint&>(_joint);
        const float across = angles.swing1 / (joint.Swing1Limit() + slack);
        const float along = angles.swing2 / (joint.Swing2Limit() + slack);
        return angles.twist >= joint.LowTwistLimit() - slack &&
               angles.twist <= joint.HighTwistLimit() + slack && across * across + along * along <= 1.0f;
    }

    // World distance between the joint's anchor on its own object and where the parent holds it.
    float Gap() const {
        const Vec3 anchor = _joint.GetTransform().TransformPoint(_joint.Anchor());
        return glm::length(anchor - ParentPoint());
    }

    void RecordAnchor() { _anchorInParent = ToParent(_joint.GetTransform().TransformPoint(_joint.Anchor())); }

private:
    Quat ParentRotation() const {
        return _joint.ConnectedBody() != nullptr ? _joint.ConnectedBody()->GetTransform().Rotation()
                                                 : Quat(1, 0, 0, 0);
    }
    Quat Relative() const { return glm::conjugate(ParentRotation()) * _joint.GetTransform().Rotation(); }
    Vec3 ToParent(Vec3 world) const {
        return _joint.ConnectedBody() != nullptr
                   ? _joint.ConnectedBody()->GetTransform().InverseTransformPoint(world)
                   : world;
    }
    Vec3 ParentPoint() const {
        return _joint.ConnectedBody() != nullptr
                   ? _joint.ConnectedBody()->GetTransform().TransformPoint(_anchorInParent)
                   : _anchorInParent;
    }

    static Vec3 SquareTo(Vec3 axis) {
        return glm::cross(axis, std::abs(axis.y) < 0.9f ? Vec3(0.0f, 1.0f, 0.0f) : Vec3(1.0f, 0.0f, 0.0f));
    }

    const platform::Joint& _joint;
    Quat _rest;
    Quat _basis;
    Vec3 _anchorInParent{0.0f};
};

struct FallCase {
    const char* name;
    float step;
    float slack;  // degrees past a limit the solver may give while the body hits the floor
    float gap;    // world units the solver may let a joint's anchors part by, likewise
};

class Ragdoll : public ::testing::TestWithParam<FallCase> {};

// Eleven capsule bones, hinges at the knees and elbows with narrow side swings, shoved as they start
// to fall.
TEST_P(Ragdoll, FallsAndItsJointsStayWithinTheirLimits) {
    PhysicsScene scene(GetParam().step);
    platform::LoadErrors errors;
    ASSERT_TRUE(scene.engine->Scenes().LoadFileNow(STILLSHOT_TEST_FIXTURES "/physics/Ragdoll.json", errors))
        << errors.Format();
    platform::Scene& ragdoll = *scene.engine->Scenes().ActiveScene();
    const std::vector<RigidBody*> bones = scene.engine->FindComponents<RigidBody>();
    std::vector<platform::Joint*> joints;
    std::vector<JointGauge> gauges;
    for (CharacterJoint* joint : scene.engine->FindComponents<CharacterJoint>()) {
        joints.push_back(joint);
        gauges.emplace_back(*joint);
    }
    for (HingeJoint* joint : scene.engine->FindComponents<HingeJoint>()) {
        joints.push_back(joint);
        gauges.emplace_back(*joint);
    }
    ASSERT_EQ(bones.size(), 11u);
    ASSERT_EQ(joints.size(), 10u);
    ASSERT_EQ(scene.engine->FindComponents<HingeJoint>().size(), 2u);
    for (JointGauge& gauge : gauges) {
        gauge.RecordAnchor();
    }
    scene.Steps(2);
    for (platform::Joint* joint : joints) {
        EXPECT_FALSE(joint->IsHolding()) << "a living, kinematic skeleton needs no joints";
    }
    // The character dies: every bone becomes physical, and the body falls.
    for (RigidBody* bone : bones) {
        bone->SetKinematic(false);
    }
    ragdoll.Find("Character/Pelvis/Spine")
        ->GetComponent<RigidBody>()
        ->AddForce({0.0f, 0.0f, 15.0f}, platform::ForceMode::Impulse);
    float worstGap = 0.0f;
    const int steps = static_cast<int>(3.0f / GetParam().step);
    for (int step = 0; step < steps; ++step) {
        scene.Steps(1);
        for (std::size_t i = 0; i < joints.size(); ++i) {
            ASSERT_TRUE(joints[i]->IsHolding());
            const JointAngles angles = gauges[i].Measure();
            ASSERT_TRUE(gauges[i].Within(GetParam().slack))
                << joints[i]->Object().Name() << " at step " << step << ": twist " << angles.twist
                << ", swings " << angles.swing1 << " / " << angles.swing2;
            worstGap = std::max(worstGap, gauges[i].Gap());
        }
        for (RigidBody* bone : bones) {
            ASSERT_GT(bone->Position().y, 0.0f) << bone->Object().Name() << " sank into the floor";
        }
    }
    EXPECT_LT(worstGap, GetParam().gap);
    EXPECT_LT(ragdoll.Find("Character/Pelvis")->GetTransform().Position().y, 0.4f) << "it lies on the floor";
}

INSTANTIATE_TEST_SUITE_P(Steps, Ragdoll,
                         ::testing::Values(FallCase{"Step20ms", 0.02f, 14.0f, 0.08f},
                                           FallCase{"Step5ms", 0.005f, 6.0f, 0.06f},
                                           FallCase{"StepHalfMs", 0.0005f, 2.0f, 0.06f}),
                         testing_support::CaseName());

struct LimitCase {
    const char* name;
    Vec3 torque;  // world axes: the twist axis is y, the swing axis x
    float JointAngles::*angle;
    float expected;
};

// Twists and swings a hanging capsule hard about one axis until the joint's limit holds it.
class Pushed : public platform::Behaviour {
public:
    RigidBody* body = nullptr;
    Vec3 torque{0.0f};
    void OnPhysicsStep() override { body->AddTorque(torque); }
};

class JointLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(JointLimit, StopsTheTurnAtTheAuthoredAngle) {
    PhysicsScene scene(0.005f);
    SceneObject& bone = scene.At("Bone", {0.0f, 0.0f, 0.0f});
    bone.GetTransform().SetLocalScale({0.2f, 0.5f, 0.2f});
    RigidBody& body = bone.AddComponent<RigidBody>();
    body.SetUseGravity(false);
    bone.AddComponent<platform::CapsuleCollider>();
    // A joint to the world at the top of the bone, with limits that differ on every axis.
    auto& attached = static_cast<CharacterJoint&>(scene.AddAuthored(bone, "CharacterJoint",
                                                                    {{"_anchor", {0, 2, 0}},
                                                                     {"_axis", {0, 1, 0}},
                                                                     {"_swingAxis", {1, 0, 0}},
                                                                     {"_lowTwistLimit", -20},
                                                                     {"_highTwistLimit", 70},
                                                                     {"_swing1Limit", 40},
                                                                     {"_swing2Limit", 15}}));
    JointGauge gauge(attached);
    auto& pushed = bone.AddComponent<Pushed>();
    pushed.body = &body;
    pushed.torque = GetParam().torque;
    scene.Steps(600);
    EXPECT_NEAR(gauge.Measure().*GetParam().angle, GetParam().expected, 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Axes, JointLimit,
                         ::testing::Values(LimitCase{"TwistHigh", {0, 2, 0}, &JointAngles::twist, 70.0f},
                                           LimitCase{"TwistLow", {0, -2, 0}, &JointAngles::twist, -20.0f},
                                           LimitCase{"SwingOne", {2, 0, 0}, &JointAngles::swing1, 40.0f},
                                           LimitCase{
                                               "SwingOneBack", {-2, 0, 0}, &JointAngles::swing1, -40.0f},
                                           LimitCase{"SwingTwo", {0, 0, 2}, &JointAngles::swing2, 15.0f}),
                         testing_support::CaseName());

class Projection : public ::testing::TestWithParam<bool> {};

// A bone hung from the world, moved a unit away by code: one step later its joint has closed the gap,
// by projection at once, or by the solver's slow pull.
TEST_P(Projection, PullsAStretchedJointBackTogetherWhenOn) {
    PhysicsScene scene;
    SceneObject& bone = scene.At("Bone", {0.0f, -1.0f, 0.0f});
    bone.AddComponent<RigidBody>();
    bone.AddComponent<platform::SphereCollider>();
    auto& joint = static_cast<CharacterJoint&>(scene.AddAuthored(
        bone, "CharacterJoint", {{"_anchor", {0, 0.5, 0}}, {"_enableProjection", GetParam()}}));
    JointGauge gauge(joint);
    gauge.RecordAnchor();
    scene.Steps(2);
    bone.GetTransform().Translate({1.0f, 0.0f, 0.0f}, platform::Space::World);
    scene.Steps(1);
    EXPECT_EQ(gauge.Gap() <= joint.ProjectionDistance() + 1e-4f, GetParam()) << "gap " << gauge.Gap();
}

INSTANTIATE_TEST_SUITE_P(OnOff, Projection, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "On" : "Off";
                         });

}  // namespace
