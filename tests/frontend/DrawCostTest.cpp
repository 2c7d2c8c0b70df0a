/*
 * Measures what a frame costs in draw calls and triangles, and reads pixels back so that a saving
 * cannot come from leaving shapes out. Each test writes a scene file with a camera, a light and
 * the wanted shapes, loads it into an engine and draws it with a renderer. The statistics show
 * merging, culling and reduced detail; the pixel at a shape's projected position shows that it was
 * really drawn. The scenes share one offscreen window, so pixels must be read before another scene
 * is drawn.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/GameEngine.h"
#include "frontend/FrameRenderer.h"
#include "frontend/FrontendFixture.h"
#include "frontend/MeshData.h"
#include "platform/render/Camera.h"
#include "support/CaseName.h"
#include "support/TestEngine.h"

namespace frontend {
namespace {

using platform::Vec3;

// Green spheres of the fixture's material at the given points, seen by a camera at (0, 0, −10)
// looking along +z with a 60° field of view, in the offscreen window.
struct SphereScene {
    // The order matters for destruction: the renderer refers to the engine and goes first, and the
    // folder with the scene file goes last.
    testing_support::TemporaryFolder folder;
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<FrameRenderer> renderer;

    // Each surface a shape and a material of the fixture's; all green spheres by default.
    struct Shape {
        Vec3 at;
        const char* mesh = "Sphere";
        const char* material = "Green";
    };

    explicit SphereScene(const std::vector<Vec3>& spheres) : SphereScene(Spheres(spheres)) {}

    explicit SphereScene(const std::vector<Shape>& shapes) {
        std::string objects;
        // Each entry begins with a comma because it is appended after the "Sun" object in the list
        // below; with no shapes the JSON stays valid.
        for (const Shape& shape : shapes) {
            objects += R"(, {"name": "Shape", "position": [)" + std::to_string(shape.at.x) + ", " +
                       std::to_string(shape.at.y) + ", " + std::to_string(shape.at.z) +
                       R"(], "components": [{"type": "MeshRenderer", "_mesh": ")" + shape.mesh +
                       R"(", "_materials": ["materials/)" + shape.material + R"(.json"]}]})";
        }
        // The background is black, so a pixel with clear colour in it must come from a shape.
        folder.Write("Spheres.json", R"({"name": "Spheres", "objects": [
            {"name": "Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "_fieldOfView": 60,
             "_clearMode": "SolidColor", "_backgroundColor": [0, 0, 0, 1], "_mainCamera": true}]},
            {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light", "_intensity": 1}]})" +
                                         objects + "]}");
        engine = app::MakeGameEngine(testing_support::QuietSettings(folder, frontend_testing::FixtureAssets));
        // The engine gets the window's pixel size so that projected points match the pixels that
        // are drawn.
        engine->SetScreenSize(frontend_testing::OffscreenWindow().PixelSize());
        platform::LoadErrors errors;
        // A failed load is reported without ending the constructor, so the test goes on and may
        // fail further.
        if (!engine->Scenes().LoadFileNow(folder.Path() / "Spheres.json", errors)) {
            ADD_FAILURE() << errors.Format();
        }
        engine->Tick(1.0 / 60.0);
        renderer = std::make_unique<FrameRenderer>(*engine);
    }

    static std::vector<Shape> Spheres(const std::vector<Vec3>& points) {
        std::vector<Shape> shapes;
        for (const Vec3& at : points) {
            shapes.push_back({at});
        }
        return shapes;
    }

    const FrameStatistics& Draw() {
        renderer->Draw();
        return renderer->Statistics();
    }

    // Projects the world point through the main camera and reads that pixel from the window,
    // cutting the fractions off. It shows the last frame drawn, so Draw must come first and the
    // point must fall inside the 540 by 960 capture.
    platform::Color PixelAt(Vec3 world) {
        const Vec3 screen = platform::Camera::Main(*engine)->WorldToScreenPoint(world);
        return Screenshot::Capture(540, 960).At(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }
};

// Three indices make one triangle. This is the cost of a sphere at full detail, the unit for the
// counts below.
const long long FullSphereTriangles =
    static_cast<long long>(MeshData::ForShape(platform::MeshShape::Sphere).indices.size() / 3);

TEST(DrawCost, ManySurfacesOfOneMeshAndMaterialAreOneDrawCall) {
    SphereScene scene({{-3, 0, 0}, {-2, 1, 0}, {-1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}});
    const FrameStatistics& drawn = scene.Draw();
    EXPECT_EQ(drawn.drawCalls, 1);
    // The single call still counts the triangles of all seven spheres, so merging has not dropped
    // one or reduced its detail.
    EXPECT_EQ(drawn.triangles, 7 * FullSphereTriangles);
    // The two ends and the middle of the row stand for all seven.
    for (const Vec3 at : {Vec3(-3, 0, 0), Vec3(0, 1, 0), Vec3(3, 0, 0)}) {
        EXPECT_GT(scene.PixelAt(at).g, 0.2f) << "the sphere at x " << at.x << " is not drawn";
    }
}

// A software GL draws each instance as a call of its own: surfaces without a picture are merged
// into one call whatever their shape, level of detail and colour, and each keeps its own colour.
TEST(DrawCost, OpaqueSurfacesWithoutAPictureAreOneDrawCallWhateverTheirShapeAndColour) {
    // The last sphere is 50 units from the camera, far enough for a coarser mesh. Its height of 4
    // shrinks to 4 * 10 / 50 = 0.8 at the depth of the row, so it shows between the box and the
    // capsule at x 0.
    SphereScene scene(std::vector<SphereScene::Shape>{{{-3, 0, 0}, "Sphere", "Red"},
                                                      {{-1, 0, 0}, "Box", "Green"},
                                                      {{1, 0, 0}, "Capsule", "Blue"},
                                                      {{0, 4, 40}, "Sphere", "Green"}});
    const FrameStatistics& drawn = scene.Draw();
    EXPECT_EQ(drawn.drawCalls, 1);
    // The points lie 0.3 in front of the shapes' centres, towards the camera.
    const platform::Color red = scene.PixelAt({-3, 0, -0.3f});
    const platform::Color green = scene.PixelAt({-1, 0, -0.3f});
    const platform::Color blue = scene.PixelAt({1, 0, -0.3f});
    EXPECT_GT(red.r, 0.2f);
    // The small sum of the other two channels shows that the merged surfaces do not mix their
    // colours.
    EXPECT_LT(red.g + red.b, 0.1f);
    EXPECT_GT(green.g, 0.2f);
    EXPECT_LT(green.r + green.b, 0.1f);
    EXPECT_GT(blue.b, 0.2f);
    EXPECT_LT(blue.r + blue.g, 0.1f);
    EXPECT_GT(scene.PixelAt({0, 4, 40}).g, 0.2f) << "the far sphere is not drawn";
}

struct CullingCase {
    const char* name;
    Vec3 outside;
};

class Culling : public ::testing::TestWithParam<CullingCase> {};

// Next to one sphere in view, one that the camera cannot see costs nothing.
TEST_P(Culling, ASurfaceWhollyOutsideTheViewIsNotDrawn) {
    SphereScene scene({{0, 0, 0}, GetParam().outside});
    // The count of exactly one sphere proves two things: the outside one adds nothing, and the
    // visible one is still drawn in full.
    EXPECT_EQ(scene.Draw().triangles, FullSphereTriangles);
}

// The camera is at z -10, so -15 is five units behind it. At distance 10 a 60 degree view reaches
// about 5.8 units up from its centre, so a sphere at height 40 is well outside and not just at the
// edge.
INSTANTIATE_TEST_SUITE_P(Views, Culling,
                         ::testing::Values(CullingCase{"BehindTheCamera", {0, 0, -15}},
                                           CullingCase{"FarToTheLeft", {-40, 0, 0}},
                                           CullingCase{"FarAbove", {0, 40, 0}},
                                           CullingCase{"BeyondTheFarPlane", {0, 0, 5000}}),
                         testing_support::CaseName{});

TEST(DrawCost, AFarRoundShapeIsDrawnInFewerTrianglesAndStillSeen) {
    SphereScene near({{0, 0, 0}});
    // This sphere is 160 units from the camera, against 10 for the near one.
    SphereScene far({{0, 0, 150}});
    // The far scene is drawn second, so the window holds its image when the pixel is read at the
    // end.
    const long long nearTriangles = near.Draw().triangles;
    const long long farTriangles = far.Draw().triangles;
    EXPECT_EQ(nearTriangles, FullSphereTriangles);
    EXPECT_LT(farTriangles, nearTriangles / 4);
    EXPECT_GT(far.PixelAt({0, 0, 150}).g, 0.2f) << "the far sphere is not drawn";
}

}  // namespace
}  // namespace frontend
