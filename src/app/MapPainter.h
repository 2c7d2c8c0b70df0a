#pragma once

#include <string>
#include <vector>

#include "app/LevelMap.h"
#include "app/MapRaster.h"
#include "platform/math/Color.h"
#include "platform/math/Math.h"
#include "platform/ui/TextLabel.h"

namespace frontend {
class FontFace;
}

namespace app {

// Where the world lies on a map: seen from above, forward (+z) up the picture and +x to the right,
// at one scale in both directions.
struct MapProjection {
    float minX = 0.0f;            // world x at the map's left edge
    float maxZ = 0.0f;            // world z at the map's top edge
    platform::Vec2 origin{0.0f};  // pixels of that corner
    float pixelsPerMetre = 1.0f;

    platform::Vec2 ToPixel(platform::Vec3 world) const {
        return {origin.x + (world.x - minX) * pixelsPerMetre, origin.y + (maxZ - world.z) * pixelsPerMetre};
    }
};

// A text drawn on the map, for whoever reads the picture back: its text and the centre of its box.
struct MapLabel {
    std::string text;
    platform::Vec2 centre{0.0f};
};

struct MapPicture {
    MapRaster raster;
    MapProjection projection;
    std::vector<MapLabel> labels;
};

// Draws a LevelMap into a picture `height` pixels high: the scenery's footprints shaded by height,
// the route coloured by stroke, the waypoints as numbered discs, a jump's samples as dots, each
// fighting segment's attack point as a bar across the route, the characters and props as marks, and
// beside the map a column with the title, the forward arrow, a scale bar in metres and the legend.
// Sizes of marks and text grow with the height (a 1920-pixel picture is the reference).
class MapPainter {
public:
    // Every kind of stroke a colour, each clear against the others and on the dark ground.
    static platform::Color StrokeColor(RouteStroke stroke);
    static platform::Color MarkColor(MapMarkKind kind);
    // The bar across the route where combat may begin.
    static platform::Color AttackColor() { return {1.0f, 0.25f, 0.25f, 1.0f}; }

    explicit MapPainter(frontend::FontFace& font) : _font(font) {}

    MapPicture Paint(const LevelMap& map, int height);

private:
    struct Layout;

    void DrawScenery(const LevelMap& map, MapPicture& picture) const;
    void DrawRoute(const LevelMap& map, MapPicture& picture, float unit) const;
    void DrawMarks(const LevelMap& map, MapPicture& picture, float unit) const;
    void DrawMark(MapRaster& raster, MapMarkKind kind, platform::Vec2 at, platform::Vec2 facing,
                  float unit) const;
    void DrawWaypointDisc(MapPicture& picture, platform::Vec2 at, const std::string& number,
                          float unit) const;
    // Where the next line of the legend column goes (pixels, y down), and the size unit.
    struct LegendCursor {
        float left = 0.0f;
        float right = 0.0f;
        float top = 0.0f;
        float unit = 1.0f;
    };

    void DrawJumpSample(MapRaster& raster, platform::Vec2 at, float unit) const;
    // A bar `across` (a unit direction on the picture) the route at `at`.
    void DrawAttackBar(MapRaster& raster, platform::Vec2 at, platform::Vec2 across, float unit) const;
    void DrawLegend(const LevelMap& map, MapPicture& picture, const Layout& layout) const;
    void DrawTitle(const LevelMap& map, MapPicture& picture, LegendCursor& cursor) const;
    void DrawForwardArrow(MapPicture& picture, LegendCursor& cursor) const;
    void DrawKeyHeading(MapPicture& picture, LegendCursor& cursor, const std::string& text) const;
    // A row of the key: its text, and where its symbol goes (returned).
    platform::Vec2 DrawKeyRow(MapPicture& picture, LegendCursor& cursor, const std::string& text) const;
    void DrawStrokeSample(MapRaster& raster, platform::Vec2 at, RouteStroke stroke, float unit) const;
    void DrawRouteKey(MapPicture& picture, LegendCursor& cursor) const;
    void DrawMarkKey(MapPicture& picture, LegendCursor& cursor) const;
    void DrawSummary(const LevelMap& map, MapPicture& picture, LegendCursor& cursor) const;
    float DrawScaleBar(MapPicture& picture, const Layout& layout, float top) const;
    // Text `pixelHeight` high in the box from `topLeft` to `bottomRight` (pixels, y down).
    void DrawText(MapPicture& picture, const std::string& text, float pixelHeight, platform::Vec2 topLeft,
                  platform::Vec2 bottomRight, platform::TextAlignment alignment, platform::Color color) const;

    frontend::FontFace& _font;
};

}  // namespace app
