/*
 * Checks when transforms report a move and whether their world values, computed once and kept,
 * stay correct. Two counters carry the reports: an engine-wide placement clock and a world-pose
 * version on each transform. The tests read them, change something and compare. For the kept
 * values, two identical chains go through the same changes, one read along the way and the other
 * not until the end, and must agree exactly. The changes come from tables of named functions, one
 * test case for each row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "support/CaseName.h"
#include "support/TestEngine.h"

namespace {

using platform::Quat;
using platform::Transform;
using platform::Vec3;

// A plain function pointer holds the change, so the lambdas in the table may capture nothing and
// work only on the two transforms they are given. The second one matters just to the rows that
// change the parent.
struct Placement {
    const char* name;
    void (*change)(Transform& moved, Transform& other);
};

class EveryPlacement : public ::testing::TestWithParam<Placement> {};

// The physics world skips looking at its bodies while the placement clock stands still, and
// re-reading a body while its transform's world-pose version does, so a way of moving an object that
// left either as it was would leave bodies behind their objects; one that forgot the descendants
// would leave the bodies below behind.
TEST_P(EveryPlacement, AdvancesTheClockAndTheWorldPoseVersionOfTheMovedAndItsDescendantsOnly) {
    testing_support::TestEngine test;
    Transform& parent = test.Create("Parent").GetTransform();
    Transform& moved = test.Create("Moved", &parent.Object()).GetTransform();
    Transform& child = test.Create("Child", &moved.Object()).GetTransform();
    Transform& other = test.Create("Other").GetTransform();
    // The parent's turn makes the world axes differ from the moved object's local ones, so world
    // setters and world-space moves have a real conversion to do.
    parent.SetLocalEulerAngles({0.0f, 30.0f, 0.0f});
    child.SetLocalPosition({0.0f, 1.0f, 0.0f});

    platform::PlacementClock& clock = test.engine->Placements();
    // The starting counts are taken after the set-up, because placing the parent and the child
    // advances them too.
    const std::uint64_t clockBefore = clock.Changes();
    const std::uint64_t movedBefore = moved.WorldPoseVersion();
    const std::uint64_t childBefore = child.WorldPoseVersion();
    const std::uint64_t parentBefore = parent.WorldPoseVersion();
    // World values may be worked out on the first reading. Going through the getters here shows
    // that this work is not counted as a move.
    static_cast<void>(moved.Position());
    static_cast<void>(moved.Rotation());
    static_cast<void>(moved.LossyScale());
    static_cast<void>(moved.LocalToWorld());
    static_cast<void>(moved.InverseTransformPoint(Vec3(1.0f)));
    EXPECT_EQ(moved.WorldPoseVersion(), movedBefore) << "reading moves nothing";
    EXPECT_EQ(clock.Changes(), clockBefore) << "reading moves nothing";

    GetParam().change(moved, other);
    // The clock has to grow, while a version only has to differ from the one seen before, as a
    // reader of it asks just whether it is still the same.
    EXPECT_GT(clock.Changes(), clockBefore);
    EXPECT_NE(moved.WorldPoseVersion(), movedBefore);
    EXPECT_NE(child.WorldPoseVersion(), childBefore);
    // A move spreads down the hierarchy, never up: the parent of the moved transform keeps its
    // version.
    EXPECT_EQ(parent.WorldPoseVersion(), parentBefore);
}

// Each setter row has to write something the transform does not hold yet, since a write of the
// held bits moves neither counter. The rows that change the parent count as moves even where the
// pose itself is kept.
INSTANTIATE_TEST_SUITE_P(
    Ways, EveryPlacement,
    ::testing::Values(
        Placement{"LocalPosition", [](Transform& t, Transform&) { t.SetLocalPosition(Vec3(1.0f)); }},
        Placement{"LocalRotation",
                  [](Transform& t, Transform&) {
                      t.SetLocalRotation(platform::math::FromEuler({0, 5, 0}));
                  }},
        Placement{"LocalScale", [](Transform& t, Transform&) { t.SetLocalScale(Vec3(2.0f)); }},
        Placement{"LocalEulerAngles",
                  [](Transform& t, Transform&) {
                      t.SetLocalEulerAngles({5, 0, 0});
                  }},
        Placement{"Position", [](Transform& t, Transform&) { t.SetPosition(Vec3(1.0f)); }},
        Placement{"Rotation",
                  [](Transform& t, Transform&) {
                      t.SetRotation(platform::math::FromEuler({0, 0, 5}));
                  }},
        Placement{"EulerAngles",
                  [](Transform& t, Transform&) {
                      t.SetEulerAngles({0, 5, 0});
                  }},
        Placement{"TranslateSelf", [](Transform& t, Transform&) { t.Translate(Vec3(1.0f)); }},
        Placement{"TranslateWorld",
                  [](Transform& t, Transform&) { t.Translate(Vec3(1.0f), platform::Space::World); }},
        Placement{"RotateSelf",
                  [](Transform& t, Transform&) {
                      t.Rotate({0, 5, 0});
                  }},
        Placement{"RotateWorld",
                  [](Transform& t, Transform&) {
                      t.Rotate({0, 5, 0}, platform::Space::World);
                  }},
        Placement{"LookAt",
                  [](Transform& t, Transform&) {
                      // The target lies at 45 degrees between the x and z axes, so facing it turns
                      // the object away from the 30 degrees it takes from its parent.
                      t.LookAt({3, 0, 3});
                  }},
        Placement{"ParentKeepingPose", [](Transform& t, Transform& o) { t.SetParent(&o); }},
        Placement{"ParentKeepingLocals", [](Transform& t, Transform& o) { t.SetParent(&o, false); }},
        Placement{"Unparented", [](Transform& t, Transform&) { t.SetParent(nullptr); }}),
    testing_support::CaseName());

// A layer decides what a body touches, not where it is: the clock tells the physics to look again,
// and the world pose stays as it was.
TEST(PlacementClock, AdvancesWhenALayerChangesWhileTheWorldPoseVersionStays) {
    testing_support::TestEngine test;
    platform::SceneObject& object = test.Create("Object");
    const std::uint64_t clockBefore = test.engine->Placements().Changes();
    const std::uint64_t versionBefore = object.GetTransform().WorldPoseVersion();

    object.SetLayer(4);

    EXPECT_GT(test.engine->Placements().Changes(), clockBefore);
    EXPECT_EQ(object.GetTransform().WorldPoseVersion(), versionBefore);
}

// A chain Root > Middle > Leaf, with a spare transform to move the leaf under.
struct Chain {
    // These point at transforms owned by the engine's scene, so a chain must not be used after its
    // engine is gone.
    Transform* root;
    Transform* middle;
    Transform* leaf;
    Transform* spare;
};

// Each call writes the same values in the same order, which is what lets two chains be compared
// bit by bit. The prefix keeps their objects apart by name within one engine.
Chain MakeChain(testing_support::TestEngine& test, const std::string& prefix) {
    Transform& root = test.Create(prefix + "Root").GetTransform();
    Transform& middle = test.Create(prefix + "Middle", &root.Object()).GetTransform();
    Transform& leaf = test.Create(prefix + "Leaf", &middle.Object()).GetTransform();
    Transform& spare = test.Create(prefix + "Spare").GetTransform();
    // An uneven scale above a turned middle makes the leaf's world values depend on the order in
    // which the chain is combined; adding positions or multiplying scales part by part would not
    // give them.
    root.SetLocalScale({1.0f, 2.0f, 1.5f});
    middle.SetLocalPosition({0.3f, 1.0f, -0.2f});
    middle.SetLocalEulerAngles({10.0f, 20.0f, 30.0f});
    leaf.SetLocalPosition({0.0f, 0.7f, 0.1f});
    return {&root, &middle, &leaf, &spare};
}

struct Sequence {
    const char* name;
    // The same moves on both chains; `look` reads world values between them on the looked-at chain.
    void (*run)(const Chain& chain, void (*look)(const Transform&));
};

class CachedWorldPose : public ::testing::TestWithParam<Sequence> {};

// Asks for the world values so that they are worked out and kept at this point of the sequence.
// The results themselves are not needed.
void LookAt(const Transform& transform) {
    static_cast<void>(transform.Position());
    static_cast<void>(transform.Rotation());
    static_cast<void>(transform.WorldPoseVersion());
}
// Has the same signature as LookAt but reads nothing, so one sequence can serve both chains
// without a branch.
void LookAway(const Transform&) {}

// However reads and changes interleave, the cached world values of the leaf equal, to the last bit,
// those of a twin chain moved the same way whose world values were never read before the end.
TEST_P(CachedWorldPose, EqualsAFreshReadingAfterEveryMixOfReadsAndChanges) {
    testing_support::TestEngine test;
    const Chain looked = MakeChain(test, "Looked");
    const Chain fresh = MakeChain(test, "Fresh");
    // Fills the leaf's kept values before the changes begin. Without this reading there would be
    // no older value that could wrongly survive them.
    LookAt(*looked.leaf);
    const std::uint64_t versionBefore = looked.leaf->WorldPoseVersion();

    GetParam().run(looked, LookAt);
    // The second chain gets the same changes in the same order, but its world values are first
    // asked for in the comparisons below, when they can only come from the final local values.
    GetParam().run(fresh, LookAway);

    // Compared with plain equality, without a tolerance: a kept value has to be the same number as
    // a new one, not merely close to it.
    EXPECT_EQ(looked.leaf->Position(), fresh.leaf->Position());
    EXPECT_EQ(looked.leaf->Rotation(), fresh.leaf->Rotation());
    EXPECT_EQ(looked.leaf->LossyScale(), fresh.leaf->LossyScale());
    EXPECT_NE(looked.leaf->WorldPoseVersion(), versionBefore);
}

INSTANTIATE_TEST_SUITE_P(Mixes, CachedWorldPose,
                         ::testing::Values(Sequence{"RootTwiceWithTheMiddleReadBetween",
                                                    [](const Chain& c, void (*look)(const Transform&)) {
                                                        c.root->SetLocalPosition({5.0f, 0.0f, 0.0f});
                                                        // Brings the middle up to date while the leaf below
                                                        // it stays unread. The root's second change must
                                                        // reach the leaf all the same.
                                                        look(*c.middle);
                                                        c.root->SetLocalEulerAngles({0.0f, 45.0f, 0.0f});
                                                    }},
                                           Sequence{"MiddleThenRootWithTheRootReadBetween",
                                                    [](const Chain& c, void (*look)(const Transform&)) {
                                                        c.middle->SetLocalPosition({1.0f, 1.0f, 1.0f});
                                                        // Reading the root says nothing about what is below
                                                        // it: the middle's change is still unread when the
                                                        // root's scale changes on top of it.
                                                        look(*c.root);
                                                        c.root->SetLocalScale({3.0f, 1.0f, 1.0f});
                                                    }},
                                           Sequence{"LeafUnderAMovedSpareThenTheSpareAgain",
                                                    [](const Chain& c, void (*look)(const Transform&)) {
                                                        c.spare->SetLocalPosition({0.0f, 4.0f, 0.0f});
                                                        // The spare has already moved when the leaf joins
                                                        // it. From here on the leaf must follow the spare
                                                        // and no longer the old chain, which the turn after
                                                        // the reading puts to the test.
                                                        c.leaf->SetParent(c.spare);
                                                        look(*c.leaf);
                                                        c.spare->SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
                                                    }},
                                           Sequence{"LeafUnderASpareMovedUnseen",
                                                    [](const Chain& c, void (*look)(const Transform&)) {
                                                        c.spare->SetLocalPosition({0.0f, 4.0f, 0.0f});
                                                        // The leaf keeps its local position of (0, 0.7,
                                                        // 0.1). Under a spare scaled by 2 and finally placed
                                                        // at (1, 0, 0), it ends at about (1, 1.4, 0.2).
                                                        c.leaf->SetParent(c.spare, false);
                                                        c.spare->SetLocalScale({2.0f, 2.0f, 2.0f});
                                                        // Only the spare is read, so the leaf goes through
                                                        // the change of parent and both later changes of the
                                                        // spare without a reading of its own.
                                                        look(*c.spare);
                                                        c.spare->SetLocalPosition({1.0f, 0.0f, 0.0f});
                                                    }}),
                         testing_support::CaseName());

struct Rewrite {
    const char* name;
    // Writes, to the bit, the values the transform already holds.
    void (*write)(Transform& transform);
};

class RewriteOfTheHeldValues : public ::testing::TestWithParam<Rewrite> {};

// Animation writes most bones with the values they hold; such a write moves nothing, so the physics
// world's readings of the bodies below hold.
TEST_P(RewriteOfTheHeldValues, LeavesTheClockAndTheVersionsAlone) {
    testing_support::TestEngine test;
    Transform& parent = test.Create("Parent").GetTransform();
    Transform& held = test.Create("Held", &parent.Object()).GetTransform();
    Transform& child = test.Create("Child", &held.Object()).GetTransform();
    // A turned and unevenly scaled parent makes a world write go through a real conversion into
    // local values, so the last row checks more than a plain copy.
    parent.SetLocalEulerAngles({0.0f, 30.0f, 10.0f});
    parent.SetLocalScale({1.0f, 2.0f, 1.0f});
    held.SetLocalPosition({0.5f, 1.0f, -0.25f});
    held.SetLocalEulerAngles({20.0f, 0.0f, 5.0f});
    held.SetLocalScale({1.5f, 1.5f, 1.5f});
    GetParam().write(held);  // a world write settles its local values once

    platform::PlacementClock& clock = test.engine->Placements();
    const std::uint64_t clockBefore = clock.Changes();
    const std::uint64_t heldBefore = held.WorldPoseVersion();
    const std::uint64_t childBefore = child.WorldPoseVersion();
    const Vec3 positionBefore = held.Position();

    // The same world pose under an unmoved parent runs through the same arithmetic and ends in the
    // same local bits, so this second write has nothing to report.
    GetParam().write(held);

    EXPECT_EQ(clock.Changes(), clockBefore);
    EXPECT_EQ(held.WorldPoseVersion(), heldBefore);
    EXPECT_EQ(child.WorldPoseVersion(), childBefore);
    EXPECT_EQ(held.Position(), positionBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Setters, RewriteOfTheHeldValues,
    ::testing::Values(Rewrite{"LocalPosition", [](Transform& t) { t.SetLocalPosition(t.LocalPosition()); }},
                      Rewrite{"LocalRotation", [](Transform& t) { t.SetLocalRotation(t.LocalRotation()); }},
                      Rewrite{"LocalScale", [](Transform& t) { t.SetLocalScale(t.LocalScale()); }},
                      Rewrite{"PositionAndRotation",
                              [](Transform& t) {
                                  // The one row that does not read back what it writes. Its target
                                  // is fixed, so the first write in the test really moves the
                                  // transform and only the second repeats held values.
                                  t.SetPositionAndRotation({1.0f, 2.0f, 3.0f},
                                                           platform::math::FromEuler({0.0f, 40.0f, 0.0f}));
                              }}),
    testing_support::CaseName());

// Bits, not values: -0 equals +0, yet a rotation or a division later tells them apart.
TEST(RewriteOfTheHeldValues, CountsANegativeZeroAsAChange) {
    testing_support::TestEngine test;
    Transform& transform = test.Create("Object").GetTransform();
    const std::uint64_t before = transform.WorldPoseVersion();

    // A new transform holds +0 here, so this write changes a single sign bit. Comparing the floats
    // with == would take it for a repeated value and drop it.
    transform.SetLocalPosition({-0.0f, 0.0f, 0.0f});

    EXPECT_NE(transform.WorldPoseVersion(), before);
    // Equality cannot tell the two zeros apart, so the sign is read directly. It also has to
    // survive the way from the local to the world position.
    EXPECT_TRUE(std::signbit(transform.Position().x));
}

// The inverses kept for writes and inverse mappings follow every turn of the chain: after the
// middle turns, a transform that mapped points before gives what a twin that never did gives.
TEST(InverseMapping, FollowsATurnUpTheChainToTheLastBit) {
    testing_support::TestEngine test;
    const Chain used = MakeChain(test, "Used");
    const Chain fresh = MakeChain(test, "Fresh");
    const Vec3 point{0.4f, -1.0f, 2.5f};
    // These two mappings make the first chain work out its inverses before anything turns. The
    // second chain skips them and so has no earlier result to fall back on.
    static_cast<void>(used.leaf->InverseTransformPoint(point));
    static_cast<void>(used.leaf->InverseTransformDirection(point));

    for (const Chain* chain : {&used, &fresh}) {
        // The leaf comes first because a world rotation is turned into a local one through the
        // parents above it. The turns of the middle and the root that follow then outdate whatever
        // was kept for that.
        chain->leaf->SetRotation(platform::math::FromEuler({5.0f, 0.0f, 0.0f}));
        chain->middle->SetLocalEulerAngles({-15.0f, 60.0f, 5.0f});
        chain->root->SetLocalRotation(platform::math::FromEuler({0.0f, 0.0f, 25.0f}));
    }

    EXPECT_EQ(used.leaf->InverseTransformPoint(point), fresh.leaf->InverseTransformPoint(point));
    EXPECT_EQ(used.leaf->InverseTransformDirection(point), fresh.leaf->InverseTransformDirection(point));
    const Quat turn = platform::math::FromEuler({0.0f, 10.0f, 20.0f});
    // A world write needs the inverse of the parent chain to find the local values. An inverse
    // left from before the turns would put the leaf at a different local position or rotation than
    // its twin.
    used.leaf->SetPositionAndRotation(point, turn);
    fresh.leaf->SetPositionAndRotation(point, turn);
    EXPECT_EQ(used.leaf->LocalPosition(), fresh.leaf->LocalPosition());
    EXPECT_EQ(used.leaf->LocalRotation(), fresh.leaf->LocalRotation());
}

}  // namespace
