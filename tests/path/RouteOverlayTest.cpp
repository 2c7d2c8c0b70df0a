/*
 * Checks the lines and dots that loaded waypoints publish to the render service for showing the
 * route. Each test starts from the same four-waypoint scene, finds a waypoint's shapes by its
 * address and compares them with the path the waypoint itself computed. Further tests follow the
 * shapes through a recomputed path and the unloading of the scene. The colour test needs no engine
 * and compares the surface colours directly.
 */
#include "path/RouteOverlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "path/Waypoint.h"
#include "platform/engine/Engine.h"
#include "platform/render/RenderService.h"
#include "support/CaseName.h"
#include "support/GameTestEngine.h"

namespace {

using game::InteractableSurface;
using game::RouteOverlay;
using game::Waypoint;
using platform::Color;
using platform::DebugShapeSet;
using platform::Vec3;

// A floor run, a curve along the right wall, a jump off the left wall, and the route's end.
constexpr const char* Route = R"({"objects": [
  {"name": "A", "id": "a", "components": [{"type": "Waypoint", "_nextWaypoint": "#b"}]},
  {"name": "B", "id": "b", "position": [0, 0, 10], "components": [{"type": "Waypoint",
    "_nextWaypoint": "#c", "_surface": "WallRight", "_trajectory": "BezierCurve", "_bezierPointsCount": 0,
    "_bezierSegmentsCount": 8}]},
  {"name": "C", "id": "c", "position": [3, 1, 20], "components": [{"type": "Waypoint",
    "_nextWaypoint": "#d", "_surface": "WallLeft", "_trajectory": "JumpCurve", "_jumpAngle": 45}]},
  {"name": "D", "id": "d", "position": [3, 0, 30], "components": [{"type": "Waypoint"}]}
]})";

class RouteOverlayTest : public ::testing::Test {
protected:
    testing_support::GameTestEngine world;

    // Runs before each test, so one that moves a waypoint or unloads the scene does not affect the
    // others.
    void SetUp() override {
        platform::LoadErrors errors;
        ASSERT_TRUE(world.engine->Scenes().LoadFileNow(world.folder.Write("route.json", Route), errors))
            << errors.Format();
        world.Frames(1);
    }
    Waypoint& At(const char* name) const {
        return *world.engine->Scenes().ActiveScene()->Find(name)->GetComponent<Waypoint>();
    }
    // Refers to the service's live collection, so a count needed for a later comparison must be
    // stored beforehand.
    const platform::DebugShapes& Shapes() const {
        return world.engine->Service<platform::RenderService>()->Shapes();
    }
    // A missing set is recorded as a failure, but the test goes on with an empty one instead of
    // dereferencing null. That set is static because a reference to it is returned.
    const DebugShapeSet& Published(const Waypoint& waypoint) const {
        const DebugShapeSet* set = Shapes().Find(&waypoint);
        EXPECT_NE(set, nullptr) << "nothing published";
        static const DebugShapeSet none;
        return set != nullptr ? *set : none;
    }
};

std::vector<Vec3> Positions(const std::vector<game::Subpoint>& path) {
    std::vector<Vec3> positions;
    for (const game::Subpoint& point : path) {
        positions.push_back(point.Position());
    }
    return positions;
}

// The path's points but its two ends.
std::vector<Vec3> Inside(const std::vector<game::Subpoint>& path) {
    std::vector<Vec3> positions = Positions(path);
    EXPECT_GE(positions.size(), 3u) << "a jump with no samples between its ends";
    // The expectation above does not stop the function, so paths of fewer than two points are
    // returned whole: cutting off both ends would give an invalid range. Five points leave the
    // middle three, two leave none.
    return positions.size() < 2 ? positions : std::vector<Vec3>(positions.begin() + 1, positions.end() - 1);
}

// Size is the only thing that tells a waypoint's dot from a jump sample here, so the two size
// constants must differ. The exact comparison works because the tests pass in the overlay's own
// constants.
std::vector<Vec3> DotsOfSize(const DebugShapeSet& set, float size) {
    std::vector<Vec3> dots;
    for (const platform::DebugDot& dot : set.dots) {
        if (dot.size == size) {
            dots.push_back(dot.position);
        }
    }
    return dots;
}

struct SegmentCase {
    const char* name;
    const char* waypoint;
    bool jump;
};

class RouteOverlaySegment : public RouteOverlayTest, public ::testing::WithParamInterface<SegmentCase> {};

TEST_P(RouteOverlaySegment, ShowsThePathAsALineInTheSurfacesColourWithADotOnTheWaypoint) {
    const Waypoint& waypoint = At(GetParam().waypoint);
    const DebugShapeSet& set = Published(waypoint);
    // Has to stop the test on failure, because the lines below read the first strip.
    ASSERT_EQ(set.strips.size(), 1u);
    EXPECT_EQ(set.strips[0].points, Positions(waypoint.PathToNext()));
    EXPECT_GE(set.strips[0].points.size(), 2u);
    EXPECT_EQ(set.strips[0].color, RouteOverlay::SurfaceColor(waypoint.Surface()));
    // Compares the whole list, so a second dot of this size fails just as a missing one does.
    EXPECT_EQ(DotsOfSize(set, RouteOverlay::WaypointDotSize), std::vector<Vec3>{waypoint.Position()});
    // Only a jump shows its samples, between its ends: the other paths are plain lines between the
    // waypoints' dots.
    const std::vector<Vec3> samples = DotsOfSize(set, RouteOverlay::JumpSampleDotSize);
    EXPECT_EQ(samples, GetParam().jump ? Inside(waypoint.PathToNext()) : std::vector<Vec3>{});
}

INSTANTIATE_TEST_SUITE_P(Route, RouteOverlaySegment,
                         ::testing::Values(SegmentCase{"FloorRun", "A", false},
                                           SegmentCase{"RightWallCurve", "B", false},
                                           SegmentCase{"LeftWallJump", "C", true}),
                         testing_support::CaseName{});

// "D" has no next waypoint and thus no path to draw, yet it still has to be visible.
TEST_F(RouteOverlayTest, TheRoutesEndShowsAsADotWithNoLine) {
    const DebugShapeSet& set = Published(At("D"));
    EXPECT_TRUE(set.strips.empty());
    EXPECT_EQ(DotsOfSize(set, RouteOverlay::WaypointDotSize), std::vector<Vec3>{Vec3(3, 0, 30)});
}

TEST_F(RouteOverlayTest, ARecomputedPathReplacesTheOneShownBefore) {
    Waypoint& c = At("C");
    const std::size_t owners = Shapes().Entries().size();
    // A copy, since the set it comes from is replaced when the path is recomputed.
    const std::vector<Vec3> before = Published(c).strips.at(0).points;
    // "D" is where the jump from "C" lands, so moving it gives the recomputation a different curve
    // to produce.
    world.engine->Scenes().ActiveScene()->Find("D")->GetTransform().SetPosition({3, 0, 40});
    c.CalculateTrajectory();

    // Without a real change the comparisons below would also pass with the old line still on show.
    ASSERT_NE(Positions(c.PathToNext()), before) << "the fixture's jump must change with its target";
    // An equal count means that the new shapes took the place of the old ones under the same
    // waypoint instead of being added beside them.
    EXPECT_EQ(Shapes().Entries().size(), owners);
    ASSERT_EQ(Published(c).strips.size(), 1u);
    EXPECT_EQ(Published(c).strips[0].points, Positions(c.PathToNext()));
    EXPECT_EQ(DotsOfSize(Published(c), RouteOverlay::JumpSampleDotSize), Inside(c.PathToNext()));
}

TEST_F(RouteOverlayTest, UnloadingTheRouteWithdrawsWhatItShowed) {
    // One entry for each waypoint, the route's end included, so the empty result below is known to
    // come from the unloading.
    ASSERT_EQ(Shapes().Entries().size(), 4u);
    world.engine->Scenes().UnloadAll();
    EXPECT_TRUE(Shapes().Entries().empty());
}

// The largest difference in one channel.
float Contrast(const Color& a, const Color& b) {
    // Alpha is left out. Between (1, 0, 0) and (0.2, 0.5, 0.1) the differences are 0.8, 0.5 and
    // 0.1, so the contrast is 0.8.
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

TEST(RouteOverlayColours, EachSurfaceStandsOutFromTheOthersAndFromTheFloorAndTheSky) {
    // The shipped floor (assets/materials/Floor.json) and the camera rig's sky
    // (assets/templates/CameraRig.json).
    const std::vector<std::pair<std::string, Color>> backdrop{{"floor", {0.55f, 0.58f, 0.62f, 1.0f}},
                                                              {"sky", {0.56f, 0.72f, 0.87f, 1.0f}}};
    const std::vector<std::pair<std::string, InteractableSurface>> surfaces{
        {"Floor", InteractableSurface::Floor},
        {"WallRight", InteractableSurface::WallRight},
        {"WallLeft", InteractableSurface::WallLeft}};
    for (std::size_t i = 0; i < surfaces.size(); ++i) {
        const Color color = RouteOverlay::SurfaceColor(surfaces[i].second);
        // Starting at i + 1 compares each pair once and no colour with itself, which makes three
        // pairs.
        for (std::size_t j = i + 1; j < surfaces.size(); ++j) {
            EXPECT_GE(Contrast(color, RouteOverlay::SurfaceColor(surfaces[j].second)), 0.5f)
                << surfaces[i].first << " against " << surfaces[j].first;
        }
        for (const auto& [name, behind] : backdrop) {
            // One channel with enough distance is sufficient. Over the floor's red of 0.55, for
            // example, a red of at least 0.95 or at most 0.15 passes whatever the other channels
            // are.
            EXPECT_GE(Contrast(color, behind), 0.4f) << surfaces[i].first << " over the " << name;
        }
    }
}

}  // namespace
