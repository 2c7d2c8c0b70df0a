/*
 * Checks the camera's mapping between screen, world and clip space, and how the engine picks its
 * main camera and drawing order. The first fixture holds one camera on a portrait screen and
 * compares its results with plain trigonometry or sends points there and back. Screen points are
 * in pixels from the bottom left, with depth along the view direction as their z. The second
 * fixture makes cameras with chosen flags and depths, then switches them on and off to see which
 * is main and in what order they are listed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/RenderService.h"
#include "support/TestEngine.h"
#include "support/VectorExpectations.h"

namespace {

using testing_support::ExpectNear;

using platform::Camera;
using platform::Vec2;
using platform::Vec3;
using testing_support::TestEngine;

// Has to equal the screen size the test engine starts with: expected pixels are worked out from
// it, but it is never passed to the engine.
constexpr Vec2 Portrait{1080.0f, 1920.0f};

class CameraTest : public ::testing::Test {
protected:
    // Each of these members is initialised from the one before it, so their order matters.
    TestEngine world;
    platform::SceneObject& object = world.Create("Camera");
    Camera& camera = object.AddComponent<Camera>();
};

// The centre and the four corners of a portrait screen, for a camera in a tilted, turned pose.
TEST_F(CameraTest, ScreenPointsAndTheirRaysRoundTripAtTheCentreAndCornersOfAPortraitScreen) {
    object.GetTransform().SetPosition({2.0f, 3.0f, -5.0f});
    object.GetTransform().SetEulerAngles({20.0f, 35.0f, 0.0f});
    const Vec2 points[] = {{540, 960}, {0, 0}, {1080, 0}, {0, 1920}, {1080, 1920}};
    for (const Vec2 point : points) {
        SCOPED_TRACE(testing::Message() << "screen point " << point.x << ", " << point.y);
        const platform::Ray ray = camera.ScreenPointToRay(point);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        // The ray starts on the near plane and runs away from the camera.
        EXPECT_NEAR(camera.WorldToScreenPoint(ray.origin).z, camera.NearClipPlane(), 1e-4f);
        for (const float distance : {1.0f, 7.0f, 400.0f}) {
            const Vec3 seen = camera.WorldToScreenPoint(ray.GetPoint(distance));
            EXPECT_NEAR(seen.x, point.x, 0.05f);
            EXPECT_NEAR(seen.y, point.y, 0.05f);
            // The z here is depth along the view direction, not distance along the ray. A ray
            // through a corner gains only about 0.83 of depth for each unit travelled, yet stays
            // beyond the near plane.
            EXPECT_GT(seen.z, camera.NearClipPlane());
            ExpectNear(camera.ScreenToWorldPoint(seen), ray.GetPoint(distance), 1e-3f);
        }
    }
}

// The rays of the screen's edges make the field of view: 60° from the bottom edge to the top, and
// the narrower angle that the 9 : 16 aspect gives from side to side.
TEST_F(CameraTest, EdgeRaysSpanTheVerticalFieldOfViewAndTheAspectsHorizontalOne) {
    object.GetTransform().SetEulerAngles({-15.0f, 200.0f, 10.0f});
    const auto angle = [this](Vec2 a, Vec2 b) {
        return platform::math::Angle(camera.ScreenPointToRay(a).direction,
                                     camera.ScreenPointToRay(b).direction);
    };
    // The aspect scales the tangent of the half angle, not the angle: tan 30° * 0.5625 is about
    // 0.325, which gives about 36° in all, where scaling 60° directly would give 33.75°.
    const float horizontal =
        2.0f * glm::degrees(std::atan(std::tan(glm::radians(30.0f)) * 1080.0f / 1920.0f));
    EXPECT_NEAR(angle({540, 0}, {540, 1920}), 60.0f, 1e-3f);
    EXPECT_NEAR(angle({0, 960}, {1080, 960}), horizontal, 1e-3f);
    const Vec3 centre = camera.ScreenPointToRay({540, 960}).direction;
    ExpectNear(centre, object.GetTransform().Forward(), 1e-5f);
    // Screen right is the camera's right, screen up its up.
    EXPECT_GT(glm::dot(camera.ScreenPointToRay({1080, 960}).direction, object.GetTransform().Right()), 0.0f);
    EXPECT_GT(glm::dot(camera.ScreenPointToRay({540, 1920}).direction, object.GetTransform().Up()), 0.0f);
}

TEST_F(CameraTest, WorldPointsLandWhereTheViewPutsThem) {
    const float tanHalf = std::tan(glm::radians(30.0f));
    const float aspect = Portrait.x / Portrait.y;
    struct Case {
        Vec3 world;
        Vec3 screen;
    };
    // The camera sits unturned at the origin and looks along +z. At depth 10 half the view's width
    // is 10 * 0.577 * 0.5625, about 3.25, so a point that far to the right lands on the right
    // edge, x = 1080. At depth 5 the extents halve, and the same edges are reached with half the
    // offsets.
    const Case cases[] = {
        {{0, 0, 10}, {540, 960, 10}},
        {{10 * tanHalf * aspect, 0, 10}, {1080, 960, 10}},
        {{0, -10 * tanHalf, 10}, {540, 0, 10}},
        {{-5 * tanHalf * aspect, 5 * tanHalf, 5}, {0, 1920, 5}},
        // Behind the camera the depth is negative and the point is mirrored through the eye.
        {{10 * tanHalf * aspect, 0, -10}, {0, 960, -10}},
    };
    for (const Case& c : cases) {
        ExpectNear(camera.WorldToScreenPoint(c.world), c.screen, 1e-2f);
    }
}

// What the front end draws with must agree with what the game aims through.
TEST_F(CameraTest, ViewAndProjectionMatricesMapTheWorldAsWorldToScreenPointDoes) {
    object.GetTransform().SetPosition({-1.0f, 4.0f, 2.0f});
    object.GetTransform().SetEulerAngles({30.0f, 300.0f, 5.0f});
    const platform::Mat4 viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
    for (const Vec2 point : {Vec2{540, 960}, Vec2{10, 1900}, Vec2{1000, 40}}) {
        for (const float depth : {camera.NearClipPlane(), 3.0f, camera.FarClipPlane()}) {
            const Vec3 world = camera.ScreenToWorldPoint({point.x, point.y, depth});
            const glm::vec4 clip = viewProjection * glm::vec4(world, 1.0f);
            // Dividing by w brings visible points into -1 to 1 on each axis; the checks below turn
            // that into pixels, so 0 across becomes (0 + 1) * 0.5 * 1080 = 540.
            const Vec3 ndc = Vec3(clip) / clip.w;
            EXPECT_NEAR((ndc.x + 1.0f) * 0.5f * Portrait.x, point.x, 0.05f);
            EXPECT_NEAR((ndc.y + 1.0f) * 0.5f * Portrait.y, point.y, 0.05f);
            // An exact comparison works because the depth is the very value the getter returned.
            // The planes map to -1 and 1, the OpenGL depth range.
            if (depth == camera.NearClipPlane()) {
                EXPECT_NEAR(ndc.z, -1.0f, 1e-4f);
            } else if (depth == camera.FarClipPlane()) {
                EXPECT_NEAR(ndc.z, 1.0f, 1e-4f);
            }
        }
    }
}

TEST_F(CameraTest, TheScreenOfTheRunSetsTheAspect) {
    // The camera already exists when the size changes, so it must not hold on to the aspect it
    // started with. At depth 1 the half width is now tan 30° * 16 / 9, which puts the tested point
    // on the right edge.
    world.engine->SetScreenSize({1920.0f, 1080.0f});
    EXPECT_NEAR(camera.WorldToScreenPoint({std::tan(glm::radians(30.0f)) * 16.0f / 9.0f, 0, 1}).x, 1920.0f,
                1e-2f);
}

class MainCameraTest : public ::testing::Test {
protected:
    TestEngine world;

    Camera& Make(const std::string& name, bool main, float depth = 0.0f) {
        platform::SceneObject& object = world.Create(name);
        // Off before the camera is added, so that it comes to life with its flag and depth already
        // in place; both are looked at when a camera goes live.
        object.SetActive(false);
        Camera& camera = object.AddComponent<Camera>();
        platform::TypeRegistry& types = world.engine->Types();
        const platform::TypeInfo* type = types.Find("Camera");
        platform::LoadErrors errors;
        platform::LoadContext context(types, world.engine->Assets(), "test", errors);
        // Sets the field through the type registry, as loaded data would. The lookup result is
        // used unchecked, so the name must match a registered field.
        type->FindField("_mainCamera")->read(camera, main, context);
        type->FindField("_depth")->read(camera, depth, context);
        object.SetActive(true);
        return camera;
    }
    platform::Component* Main() const { return world.engine->MainCamera(); }
};

TEST_F(MainCameraTest, ALiveMainCameraIsTheMainOneAndHandsOverWhenItStops) {
    Camera& first = Make("First", true);
    Camera& plain = Make("Plain", false);
    EXPECT_EQ(Main(), &first);
    Camera& second = Make("Second", true);
    // Among live cameras with the flag, the one that came to life last wins.
    EXPECT_EQ(Main(), &second);
    EXPECT_EQ(Camera::Main(*world.engine), &second);

    second.SetEnabled(false);
    // The first camera was live all along, so it takes over again without being switched on anew.
    EXPECT_EQ(Main(), &first);
    first.Object().SetActive(false);
    EXPECT_EQ(Main(), nullptr) << "a camera without the main flag never becomes the main one";
    plain.SetEnabled(false);

    second.SetEnabled(true);
    EXPECT_EQ(Main(), &second);
}

TEST_F(MainCameraTest, LiveCamerasDrawInDepthOrderThenInTheOrderTheyCameToLife) {
    Camera& overlay = Make("Overlay", false, 1.0f);
    Camera& world1 = Make("World", true, -1.0f);
    Camera& sameDepth = Make("Same", false, 1.0f);
    Camera& off = Make("Off", false, 0.0f);
    off.SetEnabled(false);
    const auto* service = world.engine->Service<platform::RenderService>();
    ASSERT_NE(service, nullptr);
    // Depth decides before age: the overlay was made first but comes after the camera at -1. The
    // two at depth 1 keep the order they came to life in, and the disabled one, whose depth of 0
    // would put it second, is absent.
    EXPECT_EQ(service->Cameras(), (std::vector<Camera*>{&world1, &overlay, &sameDepth}));
}

}  // namespace
