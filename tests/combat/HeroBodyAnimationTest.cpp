#include <gtest/gtest.h>

#include <string>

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

// The shipped hero's third-person body: the victory's "Celebrate" interrupts whatever it plays,
// raises both arms with a hop, and returns to idle once, about a second later.
class HeroBodyCheerTest : public ::testing::TestWithParam<CheerCase> {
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

}  // namespace
