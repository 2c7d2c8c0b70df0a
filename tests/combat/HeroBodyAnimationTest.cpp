#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "combat/Player.h"
#include "physics/RagdollBone.h"
#include "physics/RagdollController.h"
#include "platform/anim/AnimationController.h"
#include "platform/core/SceneObject.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"

namespace {

constexpr const char* BodyPath = "Hero/Showcase Body";
constexpr const char* ChestPath = "Pelvis/Spine/Chest";
constexpr float PelvisRestHeight = 0.98f;  // local, in the body's frame

struct CheerCase {
    const char* name;
    const char* parameter;  // the locomotion bool the body was in before the cheer; "" for standing
    const char* before;     // the state it was in
};

// The shipped hero beside the event hub, its third-person body shown and animated as at the start.
class HeroBodyTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;

    void SetUp() override {
        world.LoadObjects(R"({"template": "templates/EventHub.json"}, {"template": "templates/Hero.json"})");
    }

    platform::SceneObject& Find(const std::string& path) const {
        return *world.engine->Scenes().ActiveScene()->Find(path);
    }
    platform::AnimationController& Body() const {
        return *Find(BodyPath).GetComponent<platform::AnimationController>();
    }
    float WorldHeight(const std::string& part) const {
        return Find(std::string(BodyPath) + "/" + part).GetTransform().Position().y;
    }
    void SetLocomotion(const std::string& parameter) const {
        for (const char* name : {"Move", "Wall Move", "Jump"}) {
            Body().SetBool(name, name == parameter);
        }
    }
};

// The victory's "Celebrate" interrupts whatever the body plays, raises both arms with a hop, and
// returns to idle once, about a second later.
class HeroBodyCheerTest : public HeroBodyTest, public ::testing::WithParamInterface<CheerCase> {};

TEST_P(HeroBodyCheerTest, RaisesBothArmsWithAHopThenStandsIdle) {
    const CheerCase& c = GetParam();
    SetLocomotion(c.parameter);
    world.Frames(2);
    ASSERT_EQ(Body().CurrentState(), c.before);

    SetLocomotion("");
    Body().SetTrigger("Celebrate");
    world.Frames(1);
    EXPECT_EQ(Body().CurrentState(), "Celebrate");

    world.Frames(26);  // 0.45 s into the cheer: the top of the hop
    EXPECT_EQ(Body().CurrentState(), "Celebrate") << "standing does not cut the cheer short";
    for (const char* side : {"L", "R"}) {
        const std::string upperArm = std::string(ChestPath) + "/UpperArm" + side;
        EXPECT_GT(WorldHeight(upperArm + "/LowerArm" + side), WorldHeight(upperArm) + 0.2f)
            << side << " arm raised: the elbow above the shoulder";
        EXPECT_GT(WorldHeight(upperArm + "/LowerArm" + side + "/Hand"),
                  WorldHeight(ChestPath + std::string("/Head")))
            << side << " hand above the head";
    }
    EXPECT_GT(Find(std::string(BodyPath) + "/Pelvis").GetTransform().LocalPosition().y,
              PelvisRestHeight + 0.1f);

    world.Frames(40);
    EXPECT_EQ(Body().CurrentState(), "Idle");
    world.Frames(60);
    EXPECT_EQ(Body().CurrentState(), "Idle") << "the cheer plays once";
}

INSTANTIATE_TEST_SUITE_P(FromEachState, HeroBodyCheerTest,
                         ::testing::Values(CheerCase{"Standing", "", "Idle"},
                                           CheerCase{"Running", "Move", "Run"},
                                           CheerCase{"OnAWall", "Wall Move", "Wall Run"},
                                           CheerCase{"Jumping", "Jump", "Jump"}),
                         testing_support::CaseName());

std::vector<game::RagdollBone*> BonesOf(const platform::SceneObject& body) {
    return body.GetComponent<game::RagdollController>()->RagdollBones();
}

// The run's states one after another, then the cheer: every change cross-fades, so no bone jumps.
TEST_F(HeroBodyTest, ChangingStatesNeverJumpsABone) {
    const std::vector<game::RagdollBone*> bones = BonesOf(Find(BodyPath));
    ASSERT_FALSE(bones.empty());
    std::vector<platform::Vec3> last;
    for (const game::RagdollBone* bone : bones) {
        last.push_back(bone->GetTransform().Position());
    }
    float worst = 0.0f;
    for (const char* parameter : {"Move", "Wall Move", "Jump", "Move", "", "Celebrate"}) {
        if (std::string(parameter) == "Celebrate") {
            SetLocomotion("");
            Body().SetTrigger(parameter);
        } else {
            SetLocomotion(parameter);
        }
        for (int frame = 0; frame < 40; ++frame) {
            world.Frames(1);
            for (std::size_t i = 0; i < bones.size(); ++i) {
                worst = std::max(worst, glm::distance(bones[i]->GetTransform().Position(), last[i]));
                last[i] = bones[i]->GetTransform().Position();
            }
        }
    }
    EXPECT_LT(worst, 0.12f) << "units a bone moved in one frame";
}

struct PoseCase {
    const char* name;
    const char* parameter;  // the locomotion bool held, or the trigger fired; "" for standing
    bool trigger;
    int frames;  // into the state before the hero dies
};

void PrintTo(const PoseCase& c, std::ostream* out) {
    *out << c.name;
}

class HeroBodyDyingTest : public HeroBodyTest, public ::testing::WithParamInterface<PoseCase> {};

// Every pose of the hero's set lies within the humanoid's joint limits, so a body that dies in it
// falls from it: no joint snaps a limb back into range.
TEST_P(HeroBodyDyingTest, APoseTheBodyFallsFromItWithoutALimbSnapping) {
    const PoseCase& c = GetParam();
    if (c.trigger) {
        Body().SetTrigger(c.parameter);
    } else {
        SetLocomotion(c.parameter);
    }
    world.Frames(c.frames);
    const std::vector<game::RagdollBone*> bones = BonesOf(Find(BodyPath));
    ASSERT_FALSE(bones.empty());
    std::vector<platform::Vec3> last;
    for (const game::RagdollBone* bone : bones) {
        last.push_back(bone->GetTransform().Position());
    }
    Find("Hero/Player").GetComponent<game::Player>()->Die();
    for (int frame = 0; frame < 8; ++frame) {
        world.Frames(1);
        for (std::size_t i = 0; i < bones.size(); ++i) {
            const platform::Vec3 now = bones[i]->GetTransform().Position();
            // Gravity and the animation's own pace move a bone a few centimetres a frame here.
            EXPECT_LT(glm::distance(now, last[i]), 0.08f) << bones[i]->Object().Name() << " frame " << frame;
            last[i] = now;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(InEachState, HeroBodyDyingTest,
                         ::testing::Values(PoseCase{"Standing", "", false, 60},
                                           PoseCase{"Running", "Move", false, 30},
                                           PoseCase{"OnAWall", "Wall Move", false, 30},
                                           PoseCase{"Jumping", "Jump", false, 30},
                                           PoseCase{"Celebrating", "Celebrate", true, 20}),
                         testing_support::CaseName());

}  // namespace
