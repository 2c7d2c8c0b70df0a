/*
 * Checks ray casts and sphere overlaps against small scenes whose answers can be worked out by
 * hand. Tests build colliders in a fresh PhysicsScene, query its World, then compare the collider
 * returned, its distance or the number found. Tables of cases vary one thing at a time: layer
 * mask, reach, trigger rule or shape. Shapes are mostly one unit wide, so a surface lies 0.5 from
 * its centre, and most expected numbers follow from that. No state passes from one test to
 * another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsTestKit.h"
#include "support/CaseName.h"

namespace {

using physics_testing::PhysicsScene;
using platform::Collider;
using platform::LayerMask;
using platform::RaycastHit;
using platform::RigidBody;
using platform::SceneObject;
using platform::TriggerQuery;
using platform::Vec3;

// Two unit boxes on the z axis: "Near" on layer 3 at z = 5, "Far" on layer 4 at z = 10.
struct TwoBoxes {
    // Must stay the first member: members are initialised in order of declaration, and both boxes
    // below are created through it.
    PhysicsScene scene;
    platform::BoxCollider& near = scene.StaticBox("Near", {0.0f, 0.0f, 5.0f}, Vec3(1.0f));
    platform::BoxCollider& far = scene.StaticBox("Far", {0.0f, 0.0f, 10.0f}, Vec3(1.0f));

    TwoBoxes() {
        near.Object().SetLayer(3);
        far.Object().SetLayer(4);
        scene.Steps(1);  // layers changed at run time count from the next step
    }
};

struct RayCase {
    const char* name;
    LayerMask mask;
    float maxDistance;
    const char* expected;  // the box hit, or "" for none
    // From the ray's origin to the front face, not to the centre: a unit box at z = 5 is met at 5
    // - 0.5 = 4.5. Read only when something was hit.
    float distance;
};

class RayAlongTwoLayers : public ::testing::TestWithParam<RayCase> {};

TEST_P(RayAlongTwoLayers, HitsTheNearestColliderOnTheMaskWithinReach) {
    TwoBoxes boxes;
    RaycastHit hit;
    const bool found = boxes.scene.World().Raycast(Vec3(0.0f), {0.0f, 0.0f, 1.0f}, GetParam().maxDistance,
                                                   GetParam().mask, hit);
    const std::string expected = GetParam().expected;
    // Stops the test on a mismatch, so the checks below run only for a hit that was also expected.
    ASSERT_EQ(found, !expected.empty());
    if (found) {
        EXPECT_EQ(hit.collider->Object().Name(), expected);
        EXPECT_NEAR(hit.distance, GetParam().distance, 1e-4f);
        // The ray starts at z = 0 and its direction has length 1, so the z of the point met equals
        // the distance travelled.
        EXPECT_NEAR(hit.point.z, GetParam().distance, 1e-4f);
        // The face met looks back along the ray, against its +z direction.
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    }
}

// The reaches sit 0.1 to either side of a front face: 4.4 ends before Near's at 4.5 even with
// every layer in the mask, while 9.6 meets Far's at 9.5 without reaching its centre at 10. In
// OnlyFar the ray goes through Near, whose layer the mask leaves out.
INSTANTIATE_TEST_SUITE_P(Masks, RayAlongTwoLayers,
                         ::testing::Values(RayCase{"Both", LayerMask{(1u << 3) | (1u << 4)}, 100.0f, "Near",
                                                   4.5f},
                                           RayCase{"OnlyFar", LayerMask::Only(4), 100.0f, "Far", 9.5f},
                                           RayCase{"OnlyNear", LayerMask::Only(3), 100.0f, "Near", 4.5f},
                                           RayCase{"Neither", LayerMask::Only(5), 100.0f, "", 0.0f},
                                           RayCase{"ShortOfNear", LayerMask::All(), 4.4f, "", 0.0f},
                                           RayCase{"ReachesFarOnly", LayerMask::Only(4), 9.6f, "Far", 9.5f},
                                           RayCase{"Unlimited", LayerMask::Only(4),
                                                   platform::PhysicsWorld::Unlimited, "Far", 9.5f}),
                         testing_support::CaseName());

struct TriggerRayCase {
    const char* name;
    bool setting;
    TriggerQuery query;
    const char* expected;
};

class RayPastATrigger : public ::testing::TestWithParam<TriggerRayCase> {};

// The trigger Zone fills z = 2.5 to 3.5 and the solid Wall 5.5 to 6.5. The ray reaches both, so
// there is a hit in every case, and its name tells whether the trigger counted.
TEST_P(RayPastATrigger, HitsItAsTheSettingOrTheCallSays) {
    PhysicsScene scene;
    scene.StaticBox("Zone", {0.0f, 0.0f, 3.0f}, Vec3(1.0f)).SetTrigger(true);
    scene.StaticBox("Wall", {0.0f, 0.0f, 6.0f}, Vec3(1.0f));
    scene.World().SetQueriesHitTriggers(GetParam().setting);
    RaycastHit hit;
    ASSERT_TRUE(scene.World().Raycast(Vec3(0.0f), {0.0f, 0.0f, 1.0f}, 20.0f, LayerMask::All(), hit,
                                      GetParam().query));
    EXPECT_EQ(hit.collider->Object().Name(), GetParam().expected);
    // The overlap must follow the same rule as the ray. Its ball spans z = 2.9 to 3.1, wholly
    // within Zone and far from Wall, so the count is 1 or 0 by the trigger rule alone.
    EXPECT_EQ(
        scene.World().OverlapSphere({0.0f, 0.0f, 3.0f}, 0.1f, LayerMask::All(), GetParam().query).size(),
        std::string(GetParam().expected) == "Zone" ? 1u : 0u);
}

// In the two override cases the world's setting says the opposite of the call, so a query that
// ignored its argument would name the wrong box.
INSTANTIATE_TEST_SUITE_P(
    Settings, RayPastATrigger,
    ::testing::Values(TriggerRayCase{"SettingHits", true, TriggerQuery::UseSettings, "Zone"},
                      TriggerRayCase{"SettingPasses", false, TriggerQuery::UseSettings, "Wall"},
                      TriggerRayCase{"IgnoreOverrides", true, TriggerQuery::Ignore, "Wall"},
                      TriggerRayCase{"CollideOverrides", false, TriggerQuery::Collide, "Zone"}),
    testing_support::CaseName());

// The body sits on the parent, which has no collider of its own. A hit has to name the child whose
// shape was met, and still lead to the parent's body.
TEST(Raycast, NamesTheChildColliderOfABodyThatHasSeveral) {
    PhysicsScene scene;
    SceneObject& cart = scene.At("Cart", {0.0f, 0.0f, 0.0f});
    RigidBody& body = cart.AddComponent<RigidBody>();
    body.SetKinematic(true);
    SceneObject& front = scene.At("Front", {0.0f, 0.0f, 3.0f}, &cart);
    front.AddComponent<platform::BoxCollider>();
    SceneObject& back = scene.At("Back", {0.0f, 0.0f, -3.0f}, &cart);
    back.AddComponent<platform::SphereCollider>();
    RaycastHit hit;
    ASSERT_TRUE(
        scene.World().Raycast({0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 1.0f}, 20.0f, LayerMask::All(), hit));
    EXPECT_EQ(&hit.collider->Object(), &back);
    EXPECT_EQ(hit.collider->AttachedRigidBody(), &body);
    // The sphere at z = -3 has its near surface at -3.5, and -3.5 - (-10) = 6.5.
    EXPECT_NEAR(hit.distance, 6.5f, 1e-4f);
    // The same line from the other end: Front is now met first, so the answer depends on the ray
    // and not on the order in which the children were added.
    ASSERT_TRUE(
        scene.World().Raycast({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, -1.0f}, 20.0f, LayerMask::All(), hit));
    EXPECT_EQ(&hit.collider->Object(), &front);
}

TEST(Raycast, KeepsItsPrecisionOnALongRay) {
    PhysicsScene scene;
    scene.StaticBox("Target", {0.0f, 0.0f, 2500.0f}, Vec3(1.0f));
    RaycastHit hit;
    ASSERT_TRUE(scene.World().Raycast(Vec3(0.0f), {0.0f, 0.0f, 1.0f}, platform::PhysicsWorld::Unlimited,
                                      LayerMask::All(), hit));
    // Neighbouring floats near 2500 are about 0.00024 apart, so the 1e-4 used for short rays would
    // be finer than one such step. The tolerance here allows about eight.
    EXPECT_NEAR(hit.distance, 2499.5f, 2e-3f);
}

TEST(Raycast, MeetsNothingThatItStartsInside) {
    // A std::string makes the comparisons below compare text rather than pointers. Each shape gets
    // its own scene, so none is left over from the round before.
    for (const std::string shape : {"box", "sphere", "capsule"}) {
        PhysicsScene scene;
        SceneObject& around = scene.At("Around", Vec3(0.0f));
        around.GetTransform().SetLocalScale(Vec3(2.0f));
        if (shape == "box") {
            around.AddComponent<platform::BoxCollider>();
        } else if (shape == "sphere") {
            around.AddComponent<platform::SphereCollider>();
        } else {
            around.AddComponent<platform::CapsuleCollider>();
        }
        // The only acceptable hit: the ray starts at the centre of Around and has to leave it
        // unreported.
        scene.StaticBox("Ahead", {0.0f, 0.0f, 5.0f}, Vec3(1.0f));
        RaycastHit hit;
        ASSERT_TRUE(scene.World().Raycast(Vec3(0.0f), {0.0f, 0.0f, 1.0f}, 20.0f, LayerMask::All(), hit))
            << shape;
        EXPECT_EQ(hit.collider->Object().Name(), "Ahead") << shape;
    }
}

struct OverlapCase {
    const char* name;
    const char* shape;
    float
        centreDistance;  // of a unit-sized collider (diameter, side or capsule width 1) from the query centre
    bool inside;
};

class OverlapAtTheRim : public ::testing::TestWithParam<OverlapCase> {};

// A ball of radius 2 at the origin; the collider's nearest surface is 0.5 closer than its centre.
TEST_P(OverlapAtTheRim, FindsExactlyWhatReachesIntoTheBall) {
    PhysicsScene scene;
    SceneObject& object = scene.At("Shape", {GetParam().centreDistance, 0.0f, 0.0f});
    const std::string shape = GetParam().shape;
    if (shape == "sphere") {
        object.AddComponent<platform::SphereCollider>();
    } else if (shape == "box") {
        object.AddComponent<platform::BoxCollider>();
    } else {
        // Only y is stretched. The object is offset along x, where the scale stays 1, so the
        // distance to the rim is worked out as for the other shapes.
        object.GetTransform().SetLocalScale({1.0f, 1.5f, 1.0f});
        object.AddComponent<platform::CapsuleCollider>();
    }
    const std::vector<Collider*> found = scene.World().OverlapSphere(Vec3(0.0f), 2.0f);
    EXPECT_EQ(found.size(), GetParam().inside ? 1u : 0u);
}

// The limit is 2 + 0.5 = 2.5. At 2.49 the nearest surface is 1.99 from the query centre and
// inside; at 2.51 it is 2.01 away and outside. Centred covers a query that starts within the
// collider, with the whole box inside the ball.
INSTANTIATE_TEST_SUITE_P(Shapes, OverlapAtTheRim,
                         ::testing::Values(OverlapCase{"SphereIn", "sphere", 2.49f, true},
                                           OverlapCase{"SphereOut", "sphere", 2.51f, false},
                                           OverlapCase{"BoxIn", "box", 2.49f, true},
                                           OverlapCase{"BoxOut", "box", 2.51f, false},
                                           OverlapCase{"CapsuleIn", "capsule", 2.49f, true},
                                           OverlapCase{"CapsuleOut", "capsule", 2.51f, false},
                                           OverlapCase{"Centred", "box", 0.0f, true}),
                         testing_support::CaseName());

// Six balls stand at x = -1, 0, 1, -1, 0, 1, all within the query's radius of 3, so only the mask
// can leave one out. The first four are on layer 2, the last two on layer 6.
TEST(OverlapSphere, ListsEveryColliderOnTheMaskInJoinOrder) {
    PhysicsScene scene;
    std::vector<Collider*> expected;
    for (int i = 0; i < 6; ++i) {
        SceneObject& object =
            scene.At("Ball" + std::to_string(i), {static_cast<float>(i % 3) - 1.0f, 0.0f, 0.0f});
        object.SetLayer(i < 4 ? 2 : 6);
        // Balls with and without a body alternate, so a list that grouped them by kind would come
        // out as 0, 2, 1, 3 or 1, 3, 0, 2 and fail the comparison of order.
        if (i % 2 == 0) {
            object.AddComponent<RigidBody>().SetUseGravity(false);
        }
        Collider& collider = object.AddComponent<platform::SphereCollider>();
        if (i < 4) {
            expected.push_back(&collider);
        }
    }
    scene.Steps(1);
    EXPECT_EQ(scene.World().OverlapSphere(Vec3(0.0f), 3.0f, LayerMask::Only(2)), expected);
    // Starts with ten stale entries: the query has to replace them, leaving balls 4 and 5.
    // Appending would give 12.
    std::vector<Collider*> reused(10, nullptr);
    scene.World().OverlapSphere(Vec3(0.0f), 3.0f, LayerMask::Only(6), reused);
    EXPECT_EQ(reused.size(), 2u);
}

TEST(OverlapSphere, ReportsEachCollidingChildOfABody) {
    PhysicsScene scene;
    SceneObject& cart = scene.At("Cart", Vec3(0.0f));
    cart.AddComponent<RigidBody>().SetKinematic(true);
    Collider& left = scene.At("Left", {-1.0f, 0.0f, 0.0f}, &cart).AddComponent<platform::SphereCollider>();
    Collider& right = scene.At("Right", {1.0f, 0.0f, 0.0f}, &cart).AddComponent<platform::SphereCollider>();
    // Shares the body of the other two, but its surface begins at x = 7.5, beyond the query's
    // radius of 1. Finding a body's near colliders must not bring in its distant ones.
    scene.At("Far", {8.0f, 0.0f, 0.0f}, &cart).AddComponent<platform::SphereCollider>();
    EXPECT_EQ(scene.World().OverlapSphere(Vec3(0.0f), 1.0f), (std::vector<Collider*>{&left, &right}));
}

}  // namespace
