/*
 * Checks that a level loaded from JSON gives the right map data, and that painting it puts the
 * right colours and labels in the right places. LevelMap::Read turns a scene into a route and
 * marks, and MapPainter turns those into a picture with a raster, labels and a projection. The
 * drawing tests send world points through that same projection before reading a pixel, so they
 * don't depend on the picture's scale or margins. Most tests share one small level; the last two
 * load scenes of their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/LevelMap.h"
#include "app/MapPainter.h"
#include "frontend/FontFace.h"
#include "platform/core/Behaviour.h"
#include "platform/data/TypeRegistry.h"
#include "support/GameTestEngine.h"

namespace app {
namespace {

// A straight run from A to B with a guard beside it, then a jump from B to C; a barrel and a crate
// placed by name, and a rifle whose part named "Barrel" is no prop.
const std::string Level = R"(
  {"name": "A", "id": "a", "position": [0, 0, 0], "components": [{"type": "Waypoint", "_nextWaypoint": "#b",
      "_enemies": ["#guard"], "_attackThreshold": 0.25}]},
  {"name": "B", "id": "b", "position": [0, 0, 20], "components": [{"type": "Waypoint", "_nextWaypoint": "#c",
      "_trajectory": "JumpCurve", "_jumpAngle": 45}]},
  {"name": "C", "id": "c", "position": [0, 0, 40], "components": [{"type": "Waypoint"}]},
  {"name": "Guard", "id": "guard", "position": [-4, 0, 10], "rotation": [0, 90, 0],
      "components": [{"type": "Enemy"}]},
  {"name": "Barrel A", "position": [3, 0.5, 30]},
  {"name": "Crate", "position": [-3, 0.5, 30]},
  {"name": "Rifle", "position": [4, 0.5, 4], "components": [{"type": "MeshRenderer", "_mesh": "Box"}],
      "children": [{"name": "Barrel", "position": [0, 0, 1]}]}
)";

// Height in pixels asked for by the drawing tests whose subject is not the size.
constexpr int Height = 1000;

// Within two steps of 8 bits in each channel.
::testing::AssertionResult Near(platform::Color found, platform::Color expected) {
    // The half step keeps float rounding from failing a channel that is exactly two steps off:
    // 2/255 is about 0.0078 and the limit about 0.0098, while three steps, about 0.0118, still
    // fail.
    const float tolerance = 2.5f / 255.0f;
    // Alpha is not compared.
    if (std::abs(found.r - expected.r) <= tolerance && std::abs(found.g - expected.g) <= tolerance &&
        std::abs(found.b - expected.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "found (" << found.r << ", " << found.g << ", " << found.b << "), expected (" << expected.r
           << ", " << expected.g << ", " << expected.b << ")";
}

// The level is loaded and read anew for each test, so a test may change the engine or the map
// without affecting the next.
class LevelMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        const platform::Scene& scene = world.LoadObjects(Level);
        map = LevelMap::Read(scene, world.engine->Types());
        std::string error;
        font = frontend::FontFace::Load(frontend::FontFace::DefaultFile(), error);
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // dereference the font without checking it.
        ASSERT_NE(font, nullptr) << error;
    }

    // Reads the pixel that covers a world point. Here the parameter hides the engine member of the
    // same name. Floor is used because a bare cast rounds towards zero and would move -0.3 to
    // pixel 0 instead of -1.
    platform::Color PixelAt(const MapPicture& picture, platform::Vec3 world) const {
        const platform::Vec2 at = picture.projection.ToPixel(world);
        return picture.raster.At(static_cast<int>(std::floor(at.x)), static_cast<int>(std::floor(at.y)));
    }

    testing_support::GameTestEngine world;
    LevelMap map;
    std::unique_ptr<frontend::FontFace> font;
};

// A segment is stored with the waypoint it starts from: entry 0 holds the attack point between A
// and B, and entry 1 the jump from B to C.
TEST_F(LevelMapTest, ReadsTheRouteInOrderWithTheAttackPointAtItsShareLeft) {
    ASSERT_EQ(map.Route().size(), 3u);
    EXPECT_EQ(map.Route()[0].name, "A");
    EXPECT_EQ(map.Route()[2].name, "C");
    EXPECT_EQ(map.Route()[1].stroke, RouteStroke::Jump);
    ASSERT_TRUE(map.Route()[0].attackPoint.has_value());
    // A quarter of the 20 m still to run: 15 m along.
    EXPECT_NEAR(map.Route()[0].attackPoint->z, 15.0f, 1e-4f);
    EXPECT_FALSE(map.Route()[1].attackPoint.has_value()) << "a segment without targets has no fight";
}

TEST_F(LevelMapTest, MarksPropsByNameOnlyWhereTheLevelPlacesThem) {
    int barrels = 0;
    int boxes = 0;
    int enemies = 0;
    // "Barrel A" and "Crate" have no components, so only their names can mark them. The counts are
    // exact, so a mark for the rifle's child would make two barrels and fail.
    for (const MapMark& mark : map.Marks()) {
        barrels += mark.kind == MapMarkKind::Barrel ? 1 : 0;
        boxes += mark.kind == MapMarkKind::Box ? 1 : 0;
        enemies += mark.kind == MapMarkKind::Enemy ? 1 : 0;
    }
    EXPECT_EQ(barrels, 1) << "the rifle's barrel is a part, not a prop";
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(enemies, 1);
}

TEST_F(LevelMapTest, DrawsTheStraightRunInTheFloorColourAndTheJumpInItsOwn) {
    const MapPicture picture = MapPainter(*font).Paint(map, Height);
    // These points lie on the line from A at 0 to B at 20, clear of the waypoints at its ends and
    // short of the attack bar at 15, which would cover the floor colour.
    for (const float z : {4.0f, 8.0f, 12.0f}) {
        EXPECT_TRUE(Near(PixelAt(picture, {0.0f, 0.0f, z}), MapPainter::StrokeColor(RouteStroke::Floor)))
            << z;
    }
    const std::vector<platform::Vec3>& jump = map.Route()[1].path;
    // The loop reads up to sample 5. Asking for at least seven samples also keeps the last pair
    // tested, 4 and 5, away from the landing point.
    ASSERT_GT(jump.size(), 6u);
    // Halfway between two samples, away from their dots.
    for (const std::size_t i : {2u, 4u}) {
        const platform::Vec3 between = (jump[i] + jump[i + 1]) * 0.5f;
        EXPECT_TRUE(Near(PixelAt(picture, between), MapPainter::StrokeColor(RouteStroke::Jump))) << i;
    }
}

TEST_F(LevelMapTest, MarksTheEnemyAtItsProjectedPlaceAndNumbersTheWaypoints) {
    const MapPicture picture = MapPainter(*font).Paint(map, Height);
    EXPECT_TRUE(Near(PixelAt(picture, {-4.0f, 0.0f, 10.0f}), MapPainter::MarkColor(MapMarkKind::Enemy)));
    EXPECT_FALSE(Near(PixelAt(picture, {-4.0f, 0.0f, 14.0f}), MapPainter::MarkColor(MapMarkKind::Enemy)))
        << "the mark is small: 4 m away is clear of it";

    // B is the second waypoint, at z = 20, so its number should be centred on this pixel.
    const platform::Vec2 second = picture.projection.ToPixel({0.0f, 0.0f, 20.0f});
    // The text alone could match another label that reads "2", so the centre must also lie within
    // a pixel of the waypoint.
    const auto label = std::find_if(picture.labels.begin(), picture.labels.end(), [&](const MapLabel& each) {
        return each.text == "2" && glm::distance(each.centre, second) < 1.0f;
    });
    ASSERT_NE(label, picture.labels.end()) << "waypoint B is numbered 2 at its place";
    // The number is dark ink on the white disc.
    int ink = 0;
    // Counts dark pixels in a square of 13 by 13 around the centre, 169 in all. More than 8 is
    // enough for a thin digit and does not tie the test to the exact shape of the font.
    for (int dy = -6; dy <= 6; ++dy) {
        for (int dx = -6; dx <= 6; ++dx) {
            const platform::Color pixel =
                picture.raster.At(static_cast<int>(second.x) + dx, static_cast<int>(second.y) + dy);
            ink += pixel.r < 0.4f && pixel.g < 0.4f && pixel.b < 0.4f ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 8);
}

TEST_F(LevelMapTest, DrawsTheAttackPointAsARedBarAcrossTheRoute) {
    const MapPicture picture = MapPainter(*font).Paint(map, Height);
    // Beside the route at the attack point the bar shows; beside it elsewhere, the ground.
    const float beside = 8.0f / picture.projection.pixelsPerMetre;
    const platform::Color red = MapPainter::AttackColor();
    // The route runs along x = 0, so a step in x leaves it sideways. The step is 8 pixels turned
    // into metres, for example 0.4 m at 20 pixels per metre, which keeps the probe equally far
    // from the line at any scale. The attack point is at z = 15.
    EXPECT_TRUE(Near(PixelAt(picture, {beside, 0.0f, 15.0f}), red));
    EXPECT_FALSE(Near(PixelAt(picture, {beside, 0.0f, 5.0f}), red));
}

TEST_F(LevelMapTest, KeepsEveryTextInsideEvenTheSmallestPicture) {
    const MapPicture picture = MapPainter(*font).Paint(map, 960);
    // With no labels the loop below would pass without checking anything.
    ASSERT_FALSE(picture.labels.empty());
    for (const MapLabel& label : picture.labels) {
        EXPECT_GT(label.centre.x, 0.0f) << label.text;
        EXPECT_LT(label.centre.x, static_cast<float>(picture.raster.Width())) << label.text;
        EXPECT_GT(label.centre.y, 0.0f) << label.text;
        EXPECT_LT(label.centre.y, static_cast<float>(picture.raster.Height())) << label.text;
    }
}

// Stand-ins for the props' own components, registered only while the game has none by these names.
class StandInBarrel : public platform::Behaviour {};
class StandInBox : public platform::Behaviour {};

// Keg and Chest share no word with the prop names, and their parent has a renderer, as the rifle
// does in the shared level, where a child's name is not enough. So the component type alone has to
// produce the marks.
TEST(LevelMapProps, AreFoundByTheirComponentTypesWhateverTheirNamesAndPlaces) {
    testing_support::GameTestEngine world;
    platform::TypeRegistry& types = world.engine->Types();
    if (types.Find("Barrel") == nullptr) {
        types.Register<StandInBarrel>("Barrel");
    }
    if (types.Find("Box") == nullptr) {
        types.Register<StandInBox>("Box");
    }
    // Loaded after the registrations, because the JSON names Barrel and Box as component types.
    const platform::Scene& scene = world.LoadObjects(R"(
      {"name": "Yard", "components": [{"type": "MeshRenderer", "_mesh": "Box"}], "children": [
        {"name": "Keg", "position": [2, 0, 3], "components": [{"type": "Barrel"}]},
        {"name": "Chest", "position": [-2, 0, 3], "components": [{"type": "Box"}]}]})");
    const LevelMap map = LevelMap::Read(scene, types);
    // Exactly two marks: the yard gets none, although its mesh is called "Box". The marks follow
    // the order of the children, which the indexes below rely on.
    ASSERT_EQ(map.Marks().size(), 2u);
    EXPECT_EQ(map.Marks()[0].kind, MapMarkKind::Barrel);
    EXPECT_FLOAT_EQ(map.Marks()[0].position.x, 2.0f);
    EXPECT_EQ(map.Marks()[1].kind, MapMarkKind::Box);
}

// One enemy lies a million metres out in x and z while the route is 20 m long. Fitting that whole
// span into 600 pixels would leave about 0.0006 pixels per metre, so the test asks for no
// particular scale, only a positive and finite one.
TEST(LevelMapFraming, AnObjectAtTheFarthestPlaceAFileMayNameStillGivesAFiniteSquareMap) {
    testing_support::GameTestEngine world;
    const platform::Scene& scene = world.LoadObjects(R"(
      {"name": "A", "id": "a", "position": [0, 0, 0], "components": [{"type": "Waypoint", "_nextWaypoint": "#b"}]},
      {"name": "B", "id": "b", "position": [0, 0, 20], "components": [{"type": "Waypoint"}]},
      {"name": "Lost", "position": [1e6, 0, -1e6], "components": [{"type": "Enemy"}]})");
    const LevelMap map = LevelMap::Read(scene, world.engine->Types());
    std::string error;
    const auto font = frontend::FontFace::Load(frontend::FontFace::DefaultFile(), error);
    ASSERT_NE(font, nullptr) << error;
    const MapPicture picture = MapPainter(*font).Paint(map, 600);
    EXPECT_GT(picture.projection.pixelsPerMetre, 0.0f);
    EXPECT_TRUE(std::isfinite(picture.projection.pixelsPerMetre));
    // Bounds the shape as well as the scale: a raster 600 pixels high may be at most 1200 wide.
    EXPECT_LE(picture.raster.Width(), 2 * picture.raster.Height());
    // The middle of the route must still project to a usable number despite the distant enemy.
    EXPECT_TRUE(std::isfinite(picture.projection.ToPixel({0.0f, 0.0f, 10.0f}).x));
}

}  // namespace
}  // namespace app
