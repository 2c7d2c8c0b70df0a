/*
 * Sends a hero along a three-waypoint route and checks what the other components receive as he
 * sets off on a segment. SetUp builds the scene, raises StartMoving and runs one frame, so each
 * test begins with the first, guarded segment under way. From there a test either looks at once or
 * runs 90 more frames to reach the wall segment. The target list is observed through the attack
 * controller, the surface and speed through the weapon's own animation.
 */
#include <gtest/gtest.h>

#include "combat/PlayerAttackController.h"
#include "combat/WeaponAnimatorController.h"
#include "flow/EventsManager.h"
#include "path/Waypoint.h"
#include "platform/anim/AnimationController.h"
#include "support/GameTestEngine.h"

namespace {

// A hero with an attack controller and a first-person weapon, on a route whose first segment has
// two targets and whose second has none.
class SegmentHandoverTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;
    platform::Scene* scene = nullptr;

    void SetUp() override {
        scene = &world.LoadObjects(R"(
            {"name": "Hub", "components": [{"type": "EventsManager"}]},
            {"name": "Hero", "id": "hero", "components": [
                {"type": "WaypointsHandler", "_movementController": "#hero", "_rotateController": "#hero",
                 "_attackController": "#hero", "_startWaypoint": "#guarded"},
                {"type": "PlayerMovementController", "_playerAnimator": "#hero", "_speedAnimRatio": "#hero",
                 "_weaponAnimator": "#weapon", "_defaultSpeed": 5},
                {"type": "MoveAndAnimSpeedRatio", "_movementSpeedRatio": 5},
                {"type": "PlayerRotateController", "_movementController": "#hero"},
                {"type": "PlayerAttackController"},
                {"type": "AnimationController"}]},
            {"name": "Weapon", "id": "weapon", "components": [
                {"type": "WeaponAnimatorController", "_animator": "#weapon"}, {"type": "AnimationController"}]},
            {"name": "Guard A", "id": "a", "components": [{"type": "Target"}]},
            {"name": "Guard B", "id": "b", "components": [{"type": "Target"}]},
            {"name": "Guarded", "id": "guarded", "components": [
                {"type": "Waypoint", "_nextWaypoint": "#wall", "_enemies": ["#a", "#b"]}]},
            {"name": "Wall", "id": "wall", "position": [0, 0, 5], "components": [
                {"type": "Waypoint", "_nextWaypoint": "#end", "_surface": "WallRight"}]},
            {"name": "End", "id": "end", "position": [0, 0, 10], "components": [{"type": "Waypoint"}]})");
        game::EventsManager::Instance->StartMoving();
        world.Frames(1);
    }

    game::PlayerAttackController& Attack() const {
        return *scene->Find("Hero")->GetComponent<game::PlayerAttackController>();
    }
    game::Waypoint& Guarded() const { return *scene->Find("Guarded")->GetComponent<game::Waypoint>(); }
    platform::AnimationController& WeaponAnimation() const {
        return *scene->Find("Weapon")->GetComponent<platform::AnimationController>();
    }
};

TEST_F(SegmentHandoverTest, SettingOffOnASegmentHandsItsOwnTargetListToTheAttackController) {
    ASSERT_EQ(Attack().TargetsCount(), 2);
    // The list is shortened through the waypoint and then counted through the controller. A
    // controller holding a copy would still report 2.
    Guarded().Targets().pop_back();
    EXPECT_EQ(Attack().TargetsCount(), 1) << "the controller shares the waypoint's list, not a copy";
}

TEST_F(SegmentHandoverTest, ASegmentWithoutTargetsLeavesTheLastListInPlace) {
    // At 60 frames a second the 5-unit floor segment takes about 60 frames, and the 5-unit wall at
    // 8 units a second about 38 more. So 91 frames in total end on the wall, before the last
    // waypoint.
    world.Frames(90);  // past the first segment, onto the wall
    EXPECT_EQ(Attack().TargetsCount(), 2);
}

TEST_F(SegmentHandoverTest, TheWeaponsAnimationFollowsTheBodysSurfaceAndSpeed) {
    auto& wrapper = *scene->Find("Weapon")->GetComponent<game::WeaponAnimatorController>();
    EXPECT_TRUE(WeaponAnimation().GetBool("Move"));
    EXPECT_FALSE(WeaponAnimation().GetBool("Wall Move"));
    const float floorSpeed = wrapper.DefaultAnimSpeed();
    // Without this check a speed of zero would satisfy the 1.6 ratio below, since 1.6 times 0 is
    // 0.
    EXPECT_GT(floorSpeed, 0.0f);

    world.Frames(90);
    EXPECT_FALSE(WeaponAnimation().GetBool("Move"));
    EXPECT_TRUE(WeaponAnimation().GetBool("Wall Move"));
    EXPECT_FLOAT_EQ(wrapper.DefaultAnimSpeed(), 1.6f * floorSpeed) << "a wall run is 1.6 times as fast";
}

}  // namespace
