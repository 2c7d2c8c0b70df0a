/*
 * Loads small fixture scenes into a real engine, draws them into the offscreen window and judges
 * the renderer by the pixels read back. A test builds a SceneEngine, ticks it with Frames, draws
 * with Render, and finds the pixel to look at through Project or a layout rectangle, both in
 * screen pixels from the bottom-left. Render draws without ticking, so two pictures taken in a row
 * differ only by what the test changed between them. The vignette tests go further and recompute
 * the expected colour of every pixel from a picture taken before the weights were raised.
 */
#include "frontend/FrameRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/FrontendFixture.h"
#include "support/CaseName.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/LayoutTransform.h"
#include "platform/ui/TextLabel.h"

namespace frontend {
namespace {

using frontend_testing::Describe;
using frontend_testing::Near;
using frontend_testing::SceneEngine;
using platform::Color;
using platform::Vec2;

// The colour a bare pixel must have in the fixture scenes. It has to agree with the clear colour
// in their files, because the tests for hidden objects, empty surroundings and the vignette
// compare against it.
const Color Background{0.1f, 0.1f, 0.15f, 1.0f};

// Reads the pixel that contains a fractional screen point: (2.7, 5.2) falls in column 2, row 5.
// Flooring, unlike a plain cast, keeps -0.3 out of column 0.
Color PixelAt(const Screenshot& shot, Vec2 point) {
    return shot.At(static_cast<int>(std::floor(point.x)), static_cast<int>(std::floor(point.y)));
}

// Each channel the expected colour has is lit (at least half), each it lacks is dark.
bool LooksLike(const Color& actual, const Color& expected) {
    // Shading may dim a lit channel to half, so (0.6, 0, 0) still passes for pure red, while a
    // value between 0.15 and 0.5 fails whichever way it is wanted. Background would pass for black
    // here, since none of its channels is above 0.15, so bare screen has to be checked with Near
    // instead.
    const auto channel = [](float value, float wanted) {
        return wanted > 0.5f ? value >= 0.5f : value <= 0.15f;
    };
    return channel(actual.r, expected.r) && channel(actual.g, expected.g) && channel(actual.b, expected.b);
}

// Looser than Near, so that a placeholder is still recognised when its colour is a little off pure
// magenta.
bool IsMagenta(const Color& color) {
    return color.r > 0.8f && color.g < 0.2f && color.b > 0.8f;
}

// How many pixels of the rectangle (screen pixels) satisfy the test.
template <class Test>
int CountIn(const Screenshot& shot, const platform::Rect& rect, Test test) {
    // The rectangle is cut to the picture, so one that hangs over the edge counts only its visible
    // part. Edges are truncated to whole pixels and the far edge is left out: a span from 10.7 to
    // 20.2 covers columns 10 to 19.
    int count = 0;
    for (int y = std::max(0, static_cast<int>(rect.min.y));
         y < std::min(shot.Height(), static_cast<int>(rect.max.y)); ++y) {
        for (int x = std::max(0, static_cast<int>(rect.min.x));
             x < std::min(shot.Width(), static_cast<int>(rect.max.x)); ++x) {
            count += test(shot.At(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// Moves all four edges outward, or inward when the amount is negative: (10, 10)-(110, 60) grown by
// -1 becomes (11, 11)-(109, 59).
platform::Rect Grown(const platform::Rect& rect, float by) {
    return {rect.min - Vec2(by), rect.max + Vec2(by)};
}

TEST(FrameRenderer, DrawsEachLiveShapeInItsColourAndNothingOfWhatIsHiddenOrCulled) {
    SceneEngine scene("Shapes.json");
    scene.Frames(2);
    const Screenshot shot = scene.Render();
    struct Case {
        const char* object;
        bool drawn;
        Color color;
    };
    // The hidden objects are looked up by path like the others, so Find has to reach inactive
    // objects too; it throws for a path it cannot match.
    const std::vector<Case> cases{
        {"Red Box", true, {1, 0, 0, 1}},
        {"Green Sphere", true, {0, 1, 0, 1}},
        {"Blue Capsule", true, {0, 0, 1, 1}},
        {"Yellow Cylinder", true, {1, 1, 0, 1}},
        {"Magenta Quad", true, {1, 0, 1, 1}},
        {"Inactive Box", false, Background},
        {"Disabled Box", false, Background},
        {"Culled Box", false, Background},
        {"Inactive Parent/Child Box", false, Background},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.object);
        // For a hidden object this is the place where it would have appeared. Its case proves
        // something only while no visible shape covers that point in the fixture.
        const Vec2 centre = scene.Project(scene.Find(entry.object).GetTransform().Position());
        const Color seen = PixelAt(shot, centre);
        if (entry.drawn) {
            EXPECT_TRUE(LooksLike(seen, entry.color)) << Describe(seen);
        } else {
            EXPECT_TRUE(Near(seen, Background)) << Describe(seen);
        }
    }
}

TEST(FrameRenderer, AnObjectDeactivatedDuringPlayIsNoLongerDrawn) {
    SceneEngine scene("Shapes.json");
    scene.Frames(1);
    platform::SceneObject& box = scene.Find("Red Box");
    // The place is worked out while the box is still shown, and the assertion on the first picture
    // makes sure the later background result comes from the deactivation and not from looking at
    // the wrong pixel.
    const Vec2 centre = scene.Project(box.GetTransform().Position());
    ASSERT_TRUE(LooksLike(PixelAt(scene.Render(), centre), {1, 0, 0, 1}));
    box.SetActive(false);
    scene.Frames(1);
    const Color seen = PixelAt(scene.Render(), centre);
    EXPECT_TRUE(Near(seen, Background)) << Describe(seen);
}

TEST(FrameRenderer, LightsTheSideFacingTheLightBrighterThanTheSideAway) {
    SceneEngine scene("Shapes.json");
    scene.Frames(1);
    const Screenshot shot = scene.Render();
    // The sun shines down from above: the sphere's top is lit, its bottom only by the ambient light.
    const platform::Vec3 sphere = scene.Find("Green Sphere").GetTransform().Position();
    // Both points are offset from the sphere's centre by the same depth and by opposite heights,
    // so the two samples differ in how they face the light. Only green is compared, the channel
    // this sphere shows.
    const Color top = PixelAt(shot, scene.Project(sphere + platform::Vec3(0, 0.4f, -0.1f)));
    const Color bottom = PixelAt(shot, scene.Project(sphere + platform::Vec3(0, -0.4f, -0.1f)));
    EXPECT_GT(top.g, bottom.g + 0.3f) << Describe(top) << " over " << Describe(bottom);
    EXPECT_NEAR(bottom.g, SceneRenderer::Ambient, 0.05f);
}

TEST(FrameRenderer, AUiImageCoversItsRectangleInItsColour) {
    SceneEngine scene("Shapes.json");
    scene.Frames(1);
    const Screenshot shot = scene.Render();
    const platform::Rect rect =
        scene.Find("Canvas/Panel").GetComponent<platform::LayoutTransform>()->ScreenRect();
    const Color panel{0x22 / 255.0f, 0x66 / 255.0f, 0xAA / 255.0f, 1.0f};
    // One pixel is taken off each side so that edges falling between pixels cannot spoil the exact
    // count; every remaining pixel must have the panel's colour.
    const platform::Rect inside = Grown(rect, -1.0f);
    const int area = static_cast<int>(inside.Size().x) * static_cast<int>(inside.Size().y);
    ASSERT_GT(area, 1000);
    EXPECT_EQ(CountIn(shot, inside, [&](const Color& c) { return Near(c, panel); }), area);
    // Just outside its edges lies the background.
    const platform::Rect ring = Grown(rect, 3.0f);
    // Background pixels are counted over the whole grown rectangle, but the panel contributes
    // none, so the count should equal the border's area. A 100 by 50 panel gives a ring of 106 by
    // 56, which is 5936 - 5000 = 936 border pixels, and at least 928 must be background. The
    // allowance of 8 absorbs rounding at the edges.
    const int around = CountIn(shot, ring, [&](const Color& c) { return Near(c, Background); });
    const int ringArea = static_cast<int>(ring.Size().x) * static_cast<int>(ring.Size().y);
    const int rectArea = static_cast<int>(rect.Size().x) * static_cast<int>(rect.Size().y);
    EXPECT_GE(around, ringArea - rectArea - 8);
}

TEST(FrameRenderer, ATextLabelPutsGlyphPixelsInsideItsRectangleOnly) {
    SceneEngine scene("Shapes.json");
    scene.Frames(1);
    platform::SceneObject& title = scene.Find("Canvas/Title");
    const platform::Rect rect = title.GetComponent<platform::LayoutTransform>()->ScreenRect();
    const auto white = [](const Color& c) { return c.r > 0.8f && c.g > 0.8f && c.b > 0.8f; };
    const Screenshot withText = scene.Render();
    const int inside = CountIn(withText, rect, white);
    EXPECT_GT(inside, 500);
    // Looking 12 pixels further out on every side must find no additional white pixel, which is
    // how text spilling out of its rectangle would show.
    EXPECT_EQ(CountIn(withText, Grown(rect, 12.0f), white), inside);

    // With the text gone the same area must hold no white at all, so the pixels counted above
    // really were glyphs. No frame is ticked in between, so the renderer has to pick up the new
    // text at draw time.
    title.GetComponent<platform::TextLabel>()->SetText("");
    EXPECT_EQ(CountIn(scene.Render(), Grown(rect, 12.0f), white), 0);
}

TEST(FrameRenderer, TheVignetteAtFullWeightDarkensTheCornersAndLeavesTheCentre) {
    SceneEngine scene("Shapes.json");
    scene.Frames(1);
    auto* volume = scene.Find("Volume").GetComponent<platform::PostProcessVolume>();
    volume->SetWeight(0.0f);
    const Screenshot none = scene.Render();
    volume->SetWeight(1.0f);
    const Screenshot full = scene.Render();
    // Matches the 2 used for the left and bottom: with a width of 540 this is column 537, which
    // leaves two columns beyond it just as column 2 does.
    const int w = none.Width() - 3;
    const int h = none.Height() - 3;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{2, 2}, {w, 2}, {2, h}, {w, h}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_TRUE(Near(none.At(x, y), Background)) << Describe(none.At(x, y));
        const Color darkened = full.At(x, y);
        // The background's channels add up to 0.35, so a corner has to fall below 0.175.
        EXPECT_LT(darkened.r + darkened.g + darkened.b, 0.5f * (Background.r + Background.g + Background.b));
    }
    const Vec2 centre = scene.Project(scene.Find("Red Box").GetTransform().Position());
    EXPECT_TRUE(Near(PixelAt(full, centre), PixelAt(none, centre)));
}

// Pixels of `shot` that are not `none` moved toward each volume's vignette colour in turn by the
// weight of the pixel centre's distance from the screen's centre (a blend over the finished
// picture, to within 2.5 / 255 a channel), and how many of them the vignettes leave as they were.
struct VignetteCheck {
    int wrong = 0;
    int untouched = 0;
};

// Predicts each pixel of `shot` from the same pixel of `none`, so both pictures must have the same
// size and show the same moment. The volumes are read now, not when the picture was drawn, so they
// must still have the weights `shot` was drawn with. Their order matters, as each blends over the
// result of the one before.
VignetteCheck CheckVignettes(const Screenshot& none, const Screenshot& shot,
                             const std::vector<const platform::PostProcessVolume*>& volumes) {
    const float width = static_cast<float>(none.Width());
    const float height = static_cast<float>(none.Height());
    VignetteCheck check;
    for (int y = 0; y < shot.Height(); ++y) {
        for (int x = 0; x < shot.Width(); ++x) {
            // Distances are taken in fractions of the width and height, so on a tall screen the
            // vignette's outline is an ellipse. Dividing by the half diagonal makes r 0 at the
            // centre, about 0.71 at the middle of a side and 1 in a corner.
            const Vec2 fromCentre{(static_cast<float>(x) + 0.5f) / width - 0.5f,
                                  (static_cast<float>(y) + 0.5f) / height - 0.5f};
            const float r = glm::length(fromCentre) / glm::length(Vec2(0.5f));
            Color expected = none.At(x, y);
            bool touched = false;
            for (const platform::PostProcessVolume* volume : volumes) {
                // The vignette starts at `inner` and reaches its full amount one smoothness
                // further out, along a smoothstep curve. With strength 0.5, smoothness 0.3 and an
                // opaque colour it starts at r = 0.5; r = 0.65 gives t = 0.5 and amount 0.25 * 2 =
                // 0.5, and from r = 0.8 outward the amount is 1.
                const float inner = 1.0f - volume->VignetteStrength();
                const float t = std::clamp((r - inner) / volume->VignetteSmoothness(), 0.0f, 1.0f);
                const float amount = t * t * (3.0f - 2.0f * t) * volume->VignetteColor().a;
                const Color& toward = volume->VignetteColor();
                expected = {expected.r + (toward.r - expected.r) * amount,
                            expected.g + (toward.g - expected.g) * amount,
                            expected.b + (toward.b - expected.b) * amount, 1.0f};
                // A pixel counts as touched as soon as one volume has any weight there, even if
                // the colour change is too small to see.
                touched = touched || amount > 0.0f;
            }
            check.wrong += Near(shot.At(x, y), expected, 2.5f / 255.0f) ? 0 : 1;
            check.untouched += touched ? 0 : 1;
        }
    }
    return check;
}

// The fixture's vignette: black, intensity 0.5, smoothness 0.3. Each pixel moves toward black by
// the weight of its centre's distance from the screen's centre, and the middle, where the weight is
// 0, is left exactly as it was: the vignette is drawn only over the ring it can change, which must
// still reach every pixel whose weight is above 0, the corners included. (The UI, drawn over the
// vignette, is put away.)
TEST(FrameRenderer, TheVignetteDarkensEveryPixelByItsDistanceFromTheCentre) {
    SceneEngine scene("Shapes.json");
    // The reference and the vignetted picture must differ by a blend over the scene alone; UI
    // drawn on top would keep its colour and be counted as wrong.
    scene.Find("Canvas").SetActive(false);
    scene.Frames(1);
    auto* volume = scene.Find("Volume").GetComponent<platform::PostProcessVolume>();
    volume->SetWeight(0.0f);
    const Screenshot none = scene.Render();
    for (const float weight : {0.3f, 0.7f, 1.0f}) {
        SCOPED_TRACE("weight " + std::to_string(weight));
        volume->SetWeight(weight);
        const Screenshot shot = scene.Render();
        const VignetteCheck check = CheckVignettes(none, shot, {volume});
        EXPECT_EQ(check.wrong, 0);
        // These two bounds keep the check from passing on nothing: some pixels must lie outside
        // the vignette's reach and some inside it, at the weakest weight as well.
        EXPECT_GT(check.untouched, 0);
        EXPECT_LT(check.untouched, shot.Width() * shot.Height());
    }
}

struct LayeredVignetteCase {
    const char* name;
    std::vector<const char*> volumes;  // in the scene's order, each at full weight
};

class LayeredVignette : public ::testing::TestWithParam<LayeredVignetteCase> {};

// One vignette or several in turn lay over the whole finished picture: the background, opaque and
// half-transparent surfaces, a trail and particles blended over them, and a second camera's surface.
TEST_P(LayeredVignette, IsTheFinishedPictureMovedTowardEachVignetteInTurn) {
    SceneEngine scene("VignetteLayers.json");
    platform::SceneObject& streak = scene.Find("Streak");
    // Sweeps the object from x = 4 to x = -2 in 21 steps, ticking after each, because a trail is
    // built up from the positions seen over time.
    for (int frame = 0; frame <= 20; ++frame) {
        streak.GetTransform().SetPosition({4.0f - 0.3f * static_cast<float>(frame), 3.0f, 0.0f});
        scene.Frames(1);
    }
    // No frame is ticked between this picture and the next, so the trail and particles stand still
    // and the raised weights are the only difference.
    const Screenshot none = scene.Render();
    std::vector<const platform::PostProcessVolume*> volumes;
    for (const char* name : GetParam().volumes) {
        auto* volume = scene.Find(name).GetComponent<platform::PostProcessVolume>();
        volume->SetWeight(1.0f);
        volumes.push_back(volume);
    }
    const Screenshot shot = scene.Render();
    const VignetteCheck check = CheckVignettes(none, shot, volumes);
    EXPECT_EQ(check.wrong, 0);
    // At least half the screen must be covered by some vignette, or the match would say little
    // about the layers beneath.
    EXPECT_LT(check.untouched, shot.Width() * shot.Height() / 2);
}

INSTANTIATE_TEST_SUITE_P(FrameRenderer, LayeredVignette,
                         ::testing::Values(LayeredVignetteCase{"OneVolume", {"Dusk"}},
                                           LayeredVignetteCase{"TwoVolumes", {"Dusk", "Shade"}}),
                         testing_support::CaseName());

TEST(FrameRenderer, CamerasDrawInDepthOrderEachWithItsClearAndLayers) {
    // The weapon camera (depth 1) clears only depth, so its box shows over the world camera's wall
    // although it stands behind it; the disabled camera's green never shows.
    SceneEngine scene("Cameras.json");
    scene.Frames(1);
    const Screenshot shot = scene.Render();
    const Color centre = shot.At(shot.Width() / 2, shot.Height() / 2);
    EXPECT_TRUE(LooksLike(centre, {0, 0, 1, 1})) << Describe(centre);
    // Five pixels from the left edge the weapon camera's box is out of the way and the world
    // camera's wall shows.
    const Color edge = shot.At(5, shot.Height() / 2);
    EXPECT_TRUE(LooksLike(edge, {1, 0, 0, 1})) << Describe(edge);
}

TEST(FrameRenderer, WhatNoCameraClearsIsBlackNotTheLastFramesPicture) {
    SceneEngine scene("Cameras.json");
    scene.Frames(1);
    // Row 480 is half the 960-pixel height, the same spot that is read again below. It has to be
    // red first, so that a picture left over from the previous draw could be told from black.
    const Color before = scene.Render().At(5, 480);
    ASSERT_TRUE(LooksLike(before, {1, 0, 0, 1})) << Describe(before);
    // Without the world camera only the weapon camera draws, and it clears depth alone.
    scene.Find("World Camera").GetComponent<platform::Camera>()->SetEnabled(false);
    scene.Frames(1);
    const Screenshot shot = scene.Render();
    EXPECT_TRUE(Near(shot.At(5, shot.Height() / 2), {0, 0, 0, 1})) << Describe(shot.At(5, shot.Height() / 2));
    const Color centre = shot.At(shot.Width() / 2, shot.Height() / 2);
    EXPECT_TRUE(LooksLike(centre, {0, 0, 1, 1})) << Describe(centre);
}

TEST(FrameRenderer, DrawsATrailAlongItsPathAndParticlesFacingTheCamera) {
    SceneEngine scene("Effects.json");
    platform::SceneObject& streak = scene.Find("Streak");
    // Moves from x = -2 to x = 2, passing x = -1 at frame 5. After the 10 further frames that
    // point of the trail is 25 frames old, about 0.42 s, so the fixture's trail has to last longer
    // than that.
    for (int frame = 0; frame <= 20; ++frame) {
        streak.GetTransform().SetPosition({-2.0f + 0.2f * static_cast<float>(frame), 2.0f, 0.0f});
        scene.Frames(1);
    }
    scene.Frames(10);
    const Screenshot shot = scene.Render();
    const Color onPath = PixelAt(shot, scene.Project({-1.0f, 2.0f, 0.0f}));
    EXPECT_TRUE(LooksLike(onPath, {0, 1, 0, 1})) << Describe(onPath);
    // The point 0.6 above the path must be bare, which bounds the trail's width as well as its
    // position.
    const Color offPath = PixelAt(shot, scene.Project({-1.0f, 2.6f, 0.0f}));
    EXPECT_TRUE(Near(offPath, Background)) << Describe(offPath);
    const Color sparks = PixelAt(shot, scene.Project(scene.Find("Sparks").GetTransform().Position()));
    EXPECT_TRUE(LooksLike(sparks, {0, 1, 1, 1})) << Describe(sparks);
}

TEST(FrameRenderer, LimbsDrawTheirSlotOfThePaletteWhichItselfDrawsNothing) {
    SceneEngine scene("Palette.json");
    scene.Frames(1);
    const Vec2 left = scene.Project(scene.Find("Body/Left").GetTransform().Position());
    const Vec2 right = scene.Project(scene.Find("Body/Right").GetTransform().Position());
    const Vec2 palette = scene.Project(scene.Find("Body").GetTransform().Position());
    Screenshot shot = scene.Render();
    EXPECT_TRUE(LooksLike(PixelAt(shot, left), {0, 0, 1, 1})) << Describe(PixelAt(shot, left));
    EXPECT_TRUE(LooksLike(PixelAt(shot, right), {1, 0, 0, 1})) << Describe(PixelAt(shot, right));
    EXPECT_TRUE(Near(PixelAt(shot, palette), Background)) << Describe(PixelAt(shot, palette));

    auto* body = scene.Find("Body").GetComponent<platform::SkinnedMeshRenderer>();
    // Recolours slot 1, the one the left limb uses, on the palette's own renderer. The limb must
    // follow without a tick, so its colour has to be read from the shared material at each draw.
    body->Materials()[1]->SetColor("_Color", Color{0.0f, 1.0f, 0.0f, 1.0f});
    shot = scene.Render();
    EXPECT_TRUE(LooksLike(PixelAt(shot, left), {0, 1, 0, 1})) << Describe(PixelAt(shot, left));
    for (const platform::LogLine& line : scene.engine->GetLog().Recent()) {
        EXPECT_NE(line.level, platform::LogLevel::Error) << line.text;
    }
}

TEST(FrameRenderer, AMissingMeshOrUnusablePictureDrawsAPlaceholderAndLogsOnce) {
    SceneEngine scene("Missing.json");
    // Several draws of the same broken content, followed by one more below, give a repeated
    // message the chance to appear.
    for (int frame = 0; frame < 3; ++frame) {
        scene.Frames(1);
        static_cast<void>(scene.Render());
    }
    const Screenshot shot = scene.Render();
    const Vec2 box = scene.Project(scene.Find("No Mesh").GetTransform().Position());
    EXPECT_GT(CountIn(shot, {box - Vec2(15.0f), box + Vec2(15.0f)}, IsMagenta), 50);
    const platform::Rect picture =
        scene.Find("Canvas/Too Wide").GetComponent<platform::LayoutTransform>()->ScreenRect();
    EXPECT_GT(CountIn(shot, picture, IsMagenta), 1000);

    std::vector<std::string> errors;
    for (const platform::LogLine& line : scene.engine->GetLog().Recent()) {
        if (line.level == platform::LogLevel::Error) {
            errors.push_back(line.text);
        }
    }
    // Two faults drawn four times must leave exactly two errors, the mesh's before the picture's.
    // The assertion also guards the indexing that follows.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("'No Mesh'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("'pictures/TooWide.png'"), std::string::npos) << errors[1];
}

}  // namespace
}  // namespace frontend
