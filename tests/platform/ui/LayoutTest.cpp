#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "UiScene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutTransform.h"

namespace {

using platform::Canvas;
using platform::LayoutTransform;
using platform::Rect;
using platform::Vec2;
using testing_support::UiScene;

void ExpectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.min.x, expected.min.x, 1e-3f);
    EXPECT_NEAR(actual.min.y, expected.min.y, 1e-3f);
    EXPECT_NEAR(actual.max.x, expected.max.x, 1e-3f);
    EXPECT_NEAR(actual.max.y, expected.max.y, 1e-3f);
}

std::string CanvasWith(float match, const std::string& children) {
    return R"([{"name": "Canvas", "components": [{"type": "Canvas", "_referenceResolution": [1080, 1920],
               "_matchWidthOrHeight": )" +
           std::to_string(match) + R"(}], "children": [)" + children + "]}]";
}

// A 200 × 100 badge held 20 and 30 units in from the top-right corner.
const std::string Badge = R"({"name": "Badge", "position": [-20, -30, 0], "components": [
    {"type": "LayoutTransform", "_anchorMin": [1, 1], "_anchorMax": [1, 1], "_pivot": [1, 1],
     "_sizeDelta": [200, 100]}]})";

TEST(CanvasScaling, TheReferenceLayoutScalesToTheScreenByTheMatchedSide) {
    struct Case {
        Vec2 screen;
        float match;
        float scale;
    };
    const Case cases[] = {
        {{1080, 1920}, 0.0f, 1.0f},
        {{540, 960}, 0.0f, 0.5f},
        {{1440, 2560}, 1.0f, 4.0f / 3.0f},
        {{1080, 2400}, 0.0f, 1.0f},               // a taller phone, matching the width
        {{1080, 2400}, 1.0f, 1.25f},              // the same, matching the height
        {{1080, 2400}, 0.5f, std::sqrt(1.25f)},   // halfway, in ratio
        {{1920, 1080}, 0.0f, 1920.0f / 1080.0f},  // a landscape screen
        {{1920, 1080}, 1.0f, 1080.0f / 1920.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
        UiScene ui(c.screen);
        ui.Load(CanvasWith(c.match, Badge));
        const auto& canvas = ui.Get<Canvas>("Canvas");
        EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-5f);
        const Vec2 units = c.screen / c.scale;
        EXPECT_NEAR(canvas.Size().x, units.x, 1e-2f);
        // The badge keeps its corner and its proportions on every screen.
        const Rect badge = ui.Get<LayoutTransform>("Canvas/Badge").ScreenRect();
        ExpectRect(badge, Rect{c.screen - Vec2(220, 130) * c.scale, c.screen - Vec2(20, 30) * c.scale});
    }
}

TEST(LayoutRects, AnchorsPivotSizeAndPositionPlaceTheRectangleInItsParent) {
    UiScene ui({540, 960});  // half the reference: a canvas unit is half a pixel
    ui.Load(CanvasWith(0.0f, R"(
        {"name": "Full", "components": [
            {"type": "LayoutTransform", "_anchorMin": [0, 0], "_anchorMax": [1, 1], "_sizeDelta": [0, 0]}]},
        {"name": "Inset", "components": [
            {"type": "LayoutTransform", "_anchorMin": [0, 0], "_anchorMax": [1, 1],
             "_sizeDelta": [-100, -200]}]},
        {"name": "Bar", "position": [0, 40, 0], "components": [
            {"type": "LayoutTransform", "_anchorMin": [0, 0], "_anchorMax": [1, 0], "_pivot": [0.5, 0],
             "_sizeDelta": [0, 120]}]},
        {"name": "Panel", "position": [100, 0, 0], "scale": [2, 2, 1], "components": [
            {"type": "LayoutTransform", "_sizeDelta": [400, 400]}], "children": [
            {"name": "Corner", "components": [
                {"type": "LayoutTransform", "_anchorMin": [0, 0], "_anchorMax": [0, 0], "_pivot": [0, 0],
                 "_sizeDelta": [50, 50]}]},
            {"name": "Group", "children": [
                {"name": "Inner", "components": [{"type": "LayoutTransform", "_sizeDelta": [10, 10]}]}]}]}
    )"));
    const auto rect = [&ui](const std::string& path) { return ui.Get<LayoutTransform>(path).CanvasRect(); };
    ExpectRect(rect("Canvas/Full"), Rect{{0, 0}, {1080, 1920}});
    ExpectRect(ui.Get<LayoutTransform>("Canvas/Full").ScreenRect(), Rect{{0, 0}, {540, 960}});
    ExpectRect(rect("Canvas/Inset"), Rect{{50, 100}, {1030, 1820}});
    // Stretched along the bottom edge, 40 units up from it.
    ExpectRect(rect("Canvas/Bar"), Rect{{0, 40}, {1080, 160}});
    // A 400-unit panel, pivot at its centre, 100 units right of the canvas centre, scaled twice about it.
    ExpectRect(rect("Canvas/Panel"), Rect{{240, 560}, {1040, 1360}});
    // Children sit in the panel's own (scaled) frame: its lower-left corner and its centre.
    ExpectRect(rect("Canvas/Panel/Corner"), Rect{{240, 560}, {340, 660}});
    ExpectRect(rect("Canvas/Panel/Group/Inner"), Rect{{630, 950}, {650, 970}});
}

TEST(LayoutRects, MovingTheObjectMovesItsRectangle) {
    UiScene ui;
    ui.Load(CanvasWith(0.0f, R"({"name": "Button", "rotation": [0, 0, 90], "components": [
        {"type": "LayoutTransform", "_sizeDelta": [300, 120]}]})"));
    platform::Transform& transform = ui.Find("Canvas/Button").GetTransform();
    const auto& layout = ui.Get<LayoutTransform>("Canvas/Button");
    const Rect before = layout.ScreenRect();
    // Down along its own axes: turned a quarter about z, its down is the canvas's +x.
    transform.Translate({0, -12, 0});
    const Rect after = layout.ScreenRect();
    EXPECT_NEAR(after.min.x - before.min.x, 12.0f, 1e-3f);
    EXPECT_NEAR(after.min.y - before.min.y, 0.0f, 1e-3f);
    EXPECT_EQ(after.Size(), before.Size()) << "rectangles stay axis-aligned";
}

}  // namespace
