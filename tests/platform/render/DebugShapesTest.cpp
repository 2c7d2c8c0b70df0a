/*
 * Checks that DebugShapes keeps one set of shapes per owner address, in the order the owners
 * joined. Each test publishes small sets built by StripThrough, then reads them back through Find
 * for one owner and through Owners for the order of the entries. Publishing again must swap the
 * set without moving the entry, while withdrawing gives up the owner's place.
 */
#include "platform/render/DebugShapes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::DebugShapes;
using platform::DebugShapeSet;
using platform::Vec3;

// A set of one strip through `points` and one dot at its first point.
DebugShapeSet StripThrough(std::vector<Vec3> points) {
    DebugShapeSet set;
    // The dot must be read before the next line moves the vector away. `points` must hold at least
    // one point, as front() needs one.
    set.dots.push_back({points.front()});
    set.strips.push_back({std::move(points)});
    return set;
}

std::vector<const void*> Owners(const DebugShapes& shapes) {
    std::vector<const void*> owners;
    for (const DebugShapes::Entry& entry : shapes.Entries()) {
        owners.push_back(entry.owner);
    }
    return owners;
}

TEST(DebugShapes, PublishingAgainReplacesTheOwnersSetInItsPlaceAndLeavesTheOthers) {
    // Both hold 0, so only their addresses, which differ, can tell the two owners apart.
    const int first = 0;
    const int second = 0;
    DebugShapes shapes;
    shapes.Publish(&first, StripThrough({{0, 0, 0}, {1, 0, 0}}));
    shapes.Publish(&second, StripThrough({{5, 0, 0}, {6, 0, 0}}));
    shapes.Publish(&first, StripThrough({{0, 2, 0}, {0, 3, 0}, {0, 4, 0}}));

    EXPECT_EQ(Owners(shapes), (std::vector<const void*>{&first, &second}));
    const DebugShapeSet* replaced = shapes.Find(&first);
    ASSERT_NE(replaced, nullptr);
    ASSERT_EQ(replaced->strips.size(), 1u);
    EXPECT_EQ(replaced->strips[0].points, (std::vector<Vec3>{{0, 2, 0}, {0, 3, 0}, {0, 4, 0}}));
    ASSERT_EQ(replaced->dots.size(), 1u);
    EXPECT_EQ(replaced->dots[0].position, Vec3(0, 2, 0));
    ASSERT_NE(shapes.Find(&second), nullptr);
    EXPECT_EQ(shapes.Find(&second)->strips[0].points, (std::vector<Vec3>{{5, 0, 0}, {6, 0, 0}}));
}

TEST(DebugShapes, WithdrawingDropsOnlyThatOwnersSetAndAReturningOwnerComesLast) {
    const int first = 0;
    const int second = 0;
    DebugShapes shapes;
    shapes.Publish(&first, StripThrough({{0, 0, 0}, {1, 0, 0}}));
    shapes.Publish(&second, StripThrough({{5, 0, 0}, {6, 0, 0}}));
    shapes.Withdraw(&first);
    EXPECT_EQ(shapes.Find(&first), nullptr);
    EXPECT_EQ(Owners(shapes), (std::vector<const void*>{&second}));

    shapes.Publish(&first, StripThrough({{0, 0, 0}, {1, 0, 0}}));
    EXPECT_EQ(Owners(shapes), (std::vector<const void*>{&second, &first}));
}

}  // namespace
