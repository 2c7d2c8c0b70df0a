/*
 * Checks where the aim handler stands and which way it faces, relative to the rig and to a mark.
 * SetUp loads a scene in which the handler refers to the other objects by id; the tests then move
 * transforms directly and compare vectors. Facing and following are read after a frame has run,
 * while the result of SetPositions is read at once, with no frame in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "combat/AimPointsHandler.h"
#include "support/GameTestEngine.h"
#include "support/VectorExpectations.h"

namespace {

using testing_support::ExpectNear;

// The hero rig (the attack controller's object) at the origin, the handler at (0, 0, 5), and the
// two ends of the aim path.
class AimPointsHandlerTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;

    void SetUp() override {
        const auto file = world.folder.Write("aim.json", R"({"objects": [
          {"id": "hero", "name": "Hero", "components": [{"type": "PlayerAttackController"}]},
          {"name": "Handler", "position": [0, 0, 5], "components": [{"type": "AimPointsHandler",
            "_attackContoller": "#hero", "_startAimPoint": "#start", "_finishAimPoint": "#finish"}]},
          {"id": "start", "name": "Start"},
          {"id": "finish", "name": "Finish"},
          {"id": "mark", "name": "Mark", "position": [2, 0, 2]}]})");
        platform::LoadErrors errors;
        // A fatal failure in SetUp keeps the test body from running, so the unchecked lookups
        // below are not reached without a scene.
        ASSERT_TRUE(world.engine->Scenes().LoadFileNow(file, errors)) << errors.Format();
    }

    platform::SceneObject& Find(const std::string& path) const {
        return *world.engine->Scenes().ActiveScene()->Find(path);
    }
    platform::Transform& Handler() const { return Find("Handler").GetTransform(); }
    game::AimPointsHandler& Component() const {
        return *Find("Handler").GetComponent<game::AimPointsHandler>();
    }
};

TEST_F(AimPointsHandlerTest, EveryFrameTheHandlerFacesAwayFromTheRig) {
    // Starts from a wrong facing, so a handler that never turned would fail the first check.
    Handler().SetRotation(platform::math::FromEuler({0, 90, 0}));
    world.Frames(1);
    ExpectNear(Handler().Forward(), {0, 0, 1});
    // From the rig at the origin to (-3, 0, 0) the direction has length 3, which normalises to
    // (-1, 0, 0).
    Handler().SetPosition({-3, 0, 0});
    world.Frames(1);
    ExpectNear(Handler().Forward(), {-1, 0, 0});
}

TEST_F(AimPointsHandlerTest, OnTheRigItselfTheHandlerKeepsItsRotation) {
    const platform::Quat turned = platform::math::FromEuler({0, 90, 0});
    // With no distance to the rig there is no direction to face, and normalising a zero vector
    // could put NaN into the rotation.
    Handler().SetPositionAndRotation({0, 0, 0}, turned);
    world.Frames(2);
    const platform::Quat rotation = Handler().Rotation();
    EXPECT_FALSE(std::isnan(rotation.x) || std::isnan(rotation.y) || std::isnan(rotation.z) ||
                 std::isnan(rotation.w));
    EXPECT_EQ(platform::math::Angle(rotation, turned), 0.0f);
}

TEST_F(AimPointsHandlerTest, SetPositionsLaysTheAimPathThroughTheMarkWithTheHandlerHalfway) {
    Component().SetPositions(&Find("Mark"), {0, 0, 4});
    ExpectNear(Handler().Position(), {2, 0, 2});
    ExpectNear(Component().StartAimPoint(), {0, 0, 4});
    // The mark is the midpoint, so the finish is twice the mark minus the start: (4, 0, 4) - (0,
    // 0, 4) = (4, 0, 0).
    ExpectNear(Component().FinishAimPoint(), {4, 0, 0});
    // The handler at (2, 0, 2) faces away from the origin, so x and z are equal and each is 1/√2,
    // about 0.707.
    const float away = 1.0f / std::sqrt(2.0f);
    ExpectNear(Handler().Forward(), {away, 0, away});
}

TEST_F(AimPointsHandlerTest, TheHandlerFollowsItsMarkOnlyWhileTheMarkIsActive) {
    Component().SetPositions(&Find("Mark"), {0, 0, 4});
    Find("Mark").GetTransform().SetPosition({1, 0, 3});
    world.Frames(1);
    ExpectNear(Handler().Position(), {1, 0, 3});
    Find("Mark").SetActive(false);
    // Moved after being switched off, so the handler has to stay at (1, 0, 3), the last place it
    // followed the mark to.
    Find("Mark").GetTransform().SetPosition({5, 0, 5});
    world.Frames(1);
    ExpectNear(Handler().Position(), {1, 0, 3});
}

}  // namespace
