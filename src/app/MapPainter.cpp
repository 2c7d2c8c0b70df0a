/*
 * Turns a level map into a picture with the map on the left and a legend on the right. Paint
 * frames the route and the marks, derives one scale and one projection from that frame, then
 * paints in layers that cover one another: scenery, route, marks, numbered discs, legend. Sizes
 * are multiplied by a unit taken from the picture's height, which keeps the proportions at other
 * heights. The legend draws its samples with the same functions as the map, while a cursor moves
 * down the column past each block.
 */
#include "app/MapPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "frontend/FontFace.h"

namespace app {

namespace {

constexpr platform::Color Ground{0.086f, 0.110f, 0.149f, 1.0f};
constexpr platform::Color Casing{0.04f, 0.05f, 0.07f, 1.0f};
constexpr platform::Color Ink{0.93f, 0.94f, 0.96f, 1.0f};
constexpr platform::Color SoftInk{0.62f, 0.66f, 0.72f, 1.0f};
constexpr platform::Color DiscInk{0.08f, 0.09f, 0.12f, 1.0f};
constexpr platform::Color White = platform::Color::White();

// Paint divides the real height by this to get the unit: a route casing written as 11 is 11 pixels
// wide at 1920 and 5.5 at 960.
constexpr float ReferenceHeight = 1920.0f;  // pixels: the height at which sizes are as written
constexpr float PaddingMetres = 4.0f;       // world units around what the map shows
constexpr float SmallestExtent = 12.0f;     // world units across, so a tiny scene is not blown up
constexpr float LegendWidth = 380.0f;       // reference pixels
constexpr float Margin = 48.0f;             // reference pixels
constexpr float LegendRowHeight = 40.0f;    // reference pixels

// A box on the ground, with world z held in y. It starts inside out, low at the largest float and
// high at the lowest, so the first Add sets both corners. Empty can therefore tell an untouched
// box from one around a single point, where low equals high.
struct Bounds {
    platform::Vec2 low{std::numeric_limits<float>::max()};
    platform::Vec2 high{std::numeric_limits<float>::lowest()};

    void Add(platform::Vec3 world) {
        low = glm::min(low, platform::Vec2{world.x, world.z});
        high = glm::max(high, platform::Vec2{world.x, world.z});
    }
    bool Empty() const { return low.x > high.x; }
};

// What the map frames: the route and the marks; the scenery only when there are neither (a ground
// plane may reach far beyond the level).
Bounds Framed(const LevelMap& map) {
    Bounds bounds;
    for (const RouteStop& stop : map.Route()) {
        bounds.Add(stop.position);
        for (const platform::Vec3& point : stop.path) {
            bounds.Add(point);
        }
    }
    for (const MapMark& mark : map.Marks()) {
        bounds.Add(mark.position);
    }
    if (bounds.Empty()) {
        for (const Footprint& footprint : map.Footprints()) {
            for (const platform::Vec2& corner : footprint.outline) {
                bounds.Add({corner.x, 0.0f, corner.y});
            }
        }
    }
    if (bounds.Empty()) {
        bounds.Add(platform::Vec3{0.0f});
    }
    // Padding goes on before the minimum is applied. A route spanning 10 by 40 has half sizes 5 +
    // 4 and 20 + 4, so its frame is 18 by 48; a lone point has 4, raised to 6, so 12 by 12. The
    // extent is thus never zero, and Paint divides by it.
    const platform::Vec2 centre = (bounds.low + bounds.high) * 0.5f;
    const platform::Vec2 half =
        glm::max((bounds.high - bounds.low) * 0.5f + PaddingMetres, platform::Vec2{SmallestExtent * 0.5f});
    return {centre - half, centre + half};
}

std::vector<platform::Vec2> Projected(const MapProjection& projection,
                                      const std::vector<platform::Vec3>& points) {
    std::vector<platform::Vec2> pixels;
    pixels.reserve(points.size());
    for (const platform::Vec3& point : points) {
        pixels.push_back(projection.ToPixel(point));
    }
    return pixels;
}

// A world direction on the picture, unit; straight up when it has no horizontal part.
platform::Vec2 OnPicture(platform::Vec3 direction) {
    // World z grows up the picture but pixel y grows down, hence the minus: forward (0, 0, 1)
    // becomes (0, -1), and world +x stays (1, 0).
    const platform::Vec2 flat{direction.x, -direction.z};
    const float length = glm::length(flat);
    return length > 1e-6f ? flat / length : platform::Vec2{0.0f, -1.0f};
}

// Multiplies the brightness by k and returns an opaque colour whatever the alpha was. Channels are
// capped at 1, so 0.8 times 1.3 gives 1 and not 1.04. There is no lower cap, so k must not be
// negative.
platform::Color Scaled(platform::Color color, float k) {
    return {std::min(color.r * k, 1.0f), std::min(color.g * k, 1.0f), std::min(color.b * k, 1.0f), 1.0f};
}

// Scenery is drawn in its material's colour, greyed so that the route stands out, and lighter the
// higher its top: floors dark, ledges and walls brighter.
platform::Color SceneryColor(const Footprint& footprint) {
    const platform::Color greyed = platform::Lerp(footprint.color, {0.5f, 0.52f, 0.56f, 1.0f}, 0.55f);
    // The factor runs from 0.42 for a top at zero or below to 0.87 at 5 units and above; a top at
    // 2 gets 0.60. The clamp keeps sunken scenery from going black and tall scenery from washing
    // out.
    return Scaled(greyed, 0.42f + 0.09f * std::clamp(footprint.top, 0.0f, 5.0f));
}

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The longest of 1, 2, 5 × 10^k metres not over `metres`.
float RoundLength(float metres) {
    // The decade is the power of ten at or below the length. For 38 it is 10, where 50 is too long
    // and 20 is returned; for 7.6 it is 1, which gives 5. The lower limit keeps the logarithm
    // defined at zero, where no step fits and the decade itself is returned.
    float decade = std::pow(10.0f, std::floor(std::log10(std::max(metres, 1e-3f))));
    for (const float step : {5.0f, 2.0f, 1.0f}) {
        if (step * decade <= metres) {
            return step * decade;
        }
    }
    return decade;
}

// Copies a glyph's coverage from its sheet onto the picture (y down) in `color`, nearest texel: glyphs
// are laid out one texel a pixel up to the largest baked height, and stretched above it.
void BlendGlyph(MapRaster& raster, const frontend::GlyphQuad& glyph, const frontend::GlyphSheet& sheet,
                platform::Color color) {
    const float side = static_cast<float>(sheet.side);
    const float height = static_cast<float>(raster.Height());
    const int x0 = static_cast<int>(std::lround(glyph.rect.min.x));
    // Glyph rectangles have y up, so the top row is the height less the upper edge: 1920 - 1820
    // puts it at row 100.
    const int y0 = static_cast<int>(std::lround(height - glyph.rect.max.y));
    const int columns = static_cast<int>(std::lround(glyph.rect.max.x - glyph.rect.min.x));
    const int rows = static_cast<int>(std::lround(glyph.rect.max.y - glyph.rect.min.y));
    const platform::Vec2 texels = (glyph.uvBottomRight - glyph.uvTopLeft) * side;
    for (int row = 0; row < rows; ++row) {
        // The added half samples each pixel at its centre. At one texel a pixel, row 0 reads half
        // a texel in and truncates to the first texel; stretched to double size, rows 0 and 1 read
        // at 0.25 and 0.75 and share it. The min below keeps the last row inside the sheet.
        const float t =
            glyph.uvTopLeft.y * side + (static_cast<float>(row) + 0.5f) * texels.y / static_cast<float>(rows);
        const std::size_t sheetRow = static_cast<std::size_t>(std::min(static_cast<int>(t), sheet.side - 1));
        for (int column = 0; column < columns; ++column) {
            const float s = glyph.uvTopLeft.x * side +
                            (static_cast<float>(column) + 0.5f) * texels.x / static_cast<float>(columns);
            const std::size_t sheetColumn =
                static_cast<std::size_t>(std::min(static_cast<int>(s), sheet.side - 1));
            // The sheet stores one byte a texel, row after row; dividing by 255 makes it a blend
            // weight from 0 to 1.
            const std::uint8_t coverage =
                sheet.coverage[sheetRow * static_cast<std::size_t>(sheet.side) + sheetColumn];
            raster.Blend(x0 + column, y0 + row, coverage / 255.0f, color);
        }
    }
}

}  // namespace

// Sizes that Paint settles once for the legend. The widths and positions are final pixels with the
// unit already applied, so they must not be scaled again.
struct MapPainter::Layout {
    float unit = 1.0f;  // pixels of a reference pixel
    int width = 0;
    int height = 0;
    float legendLeft = 0.0f;
    float legendWidth = 0.0f;
};

// The route and its legend key both take their colours from here, so they cannot drift apart.
// Floor has no case of its own and gets the default.
platform::Color MapPainter::StrokeColor(RouteStroke stroke) {
    switch (stroke) {
        case RouteStroke::BezierCurve:
            return {1.0f, 0.80f, 0.18f, 1.0f};  // yellow
        case RouteStroke::Jump:
            return {0.25f, 0.80f, 1.0f, 1.0f};  // sky blue
        case RouteStroke::WallRight:
            return {1.0f, 0.32f, 0.78f, 1.0f};  // pink
        case RouteStroke::WallLeft:
            return {0.63f, 0.52f, 1.0f, 1.0f};  // violet
        default:
            return {0.96f, 0.96f, 0.90f, 1.0f};  // white
    }
}

platform::Color MapPainter::MarkColor(MapMarkKind kind) {
    switch (kind) {
        case MapMarkKind::Hostage:
            return {0.22f, 0.80f, 0.33f, 1.0f};
        case MapMarkKind::Barrel:
            return {1.0f, 0.55f, 0.08f, 1.0f};
        case MapMarkKind::Box:
            return {0.64f, 0.42f, 0.22f, 1.0f};
        default:
            return {0.95f, 0.20f, 0.18f, 1.0f};
    }
}

MapPicture MapPainter::Paint(const LevelMap& map, int height) {
    Layout layout;
    layout.height = height;
    layout.unit = static_cast<float>(height) / ReferenceHeight;
    const float margin = Margin * layout.unit;
    const Bounds framed = Framed(map);
    const platform::Vec2 extent = framed.high - framed.low;
    // The whole length fits the height; a level wider than long is shrunk to a square map.
    const float mapHeight = static_cast<float>(height) - 2.0f * margin;
    // One scale serves both axes, so lengths compare in every direction. At a height of 1920 the
    // margins leave 1824 pixels: a frame of 18 by 48 gets the smaller of 38 and 101.3, so 38
    // pixels a metre and a map 684 wide. Turned to 48 by 18 it keeps the 38 and becomes 1824 wide.
    const float pixelsPerMetre = std::min(mapHeight / extent.y, mapHeight / extent.x);
    const float mapWidth = extent.x * pixelsPerMetre;
    layout.legendLeft = margin * 2.0f + mapWidth;
    layout.legendWidth = LegendWidth * layout.unit;
    // Adds up margin, map, gap, legend and margin: for the map 684 wide, 48 + 684 + 48 + 380 + 48
    // = 1208.
    layout.width = static_cast<int>(std::ceil(layout.legendLeft + layout.legendWidth + margin));

    MapPicture picture{MapRaster(layout.width, height, Ground), {}, {}};
    picture.projection.minX = framed.low.x;
    picture.projection.maxZ = framed.high.y;
    // Centres the map vertically. One that fills the height starts at the margin, (1920 - 1824) /
    // 2 = 48; one only 684 pixels long starts at 618.
    picture.projection.origin = {margin, (static_cast<float>(height) - extent.y * pixelsPerMetre) * 0.5f};
    picture.projection.pixelsPerMetre = pixelsPerMetre;

    // The projection must be complete by now: the layers place their points with it, and the scale
    // bar reads its pixels per metre.
    DrawScenery(map, picture);
    DrawRoute(map, picture, layout.unit);
    DrawMarks(map, picture, layout.unit);
    // Last, so that a mark on a waypoint never hides its number.
    for (const RouteStop& stop : map.Route()) {
        DrawWaypointDisc(picture, picture.projection.ToPixel(stop.position), std::to_string(stop.number),
                         layout.unit);
    }
    DrawLegend(map, picture, layout);
    return picture;
}

void MapPainter::DrawScenery(const LevelMap& map, MapPicture& picture) const {
    // The footprints come lowest top first, so a ledge is painted over the floor beneath it. In
    // another order floors could hide what stands on them.
    for (const Footprint& footprint : map.Footprints()) {
        std::vector<platform::Vec2> outline;
        for (const platform::Vec2& corner : footprint.outline) {
            outline.push_back(picture.projection.ToPixel({corner.x, 0.0f, corner.y}));
        }
        const platform::Color fill = SceneryColor(footprint);
        picture.raster.FillPolygon(outline, fill);
        // A stroked line is open, so the first corner is repeated to draw the closing side. The
        // fill is done before that, on the plain corners. The rim is one pixel wide at every
        // picture size.
        outline.push_back(outline.front());
        picture.raster.StrokeLine(outline, 1.0f, Scaled(fill, 1.3f));
    }
}

void MapPainter::DrawRoute(const LevelMap& map, MapPicture& picture, float unit) const {
    const MapProjection& projection = picture.projection;
    // Every casing before any colour, so that the joints between segments stay clean.
    for (const RouteStop& stop : map.Route()) {
        picture.raster.StrokeLine(Projected(projection, stop.path), 11.0f * unit, Casing);
    }
    for (const RouteStop& stop : map.Route()) {
        // Six units of colour on eleven of casing leave a dark rim of 2.5 on each side. The last
        // waypoint's path is empty, so StrokeLine is also called without points.
        picture.raster.StrokeLine(Projected(projection, stop.path), 6.0f * unit, StrokeColor(stop.stroke));
    }
    for (const RouteStop& stop : map.Route()) {
        if (stop.stroke != RouteStroke::Jump) {
            continue;
        }
        // The ends are the waypoints, which have discs of their own.
        for (std::size_t i = 1; i + 1 < stop.path.size(); ++i) {
            DrawJumpSample(picture.raster, projection.ToPixel(stop.path[i]), unit);
        }
    }
    for (const RouteStop& stop : map.Route()) {
        if (!stop.attackPoint) {
            continue;
        }
        const platform::Vec2 at = projection.ToPixel(*stop.attackPoint);
        const platform::Vec2 along = OnPicture(stop.attackDirection);
        // Turning (x, y) into (-y, x) is a quarter turn, so the bar lies across the path: a path
        // running up the picture, (0, -1), gets a horizontal bar, (1, 0).
        DrawAttackBar(picture.raster, at, {-along.y, along.x}, unit);
    }
}

void MapPainter::DrawJumpSample(MapRaster& raster, platform::Vec2 at, float unit) const {
    raster.FillDisc(at, 5.0f * unit, Casing);
    raster.FillDisc(at, 3.2f * unit, White);
}

// Takes the whole picture and not just its raster, because DrawText also records the number as a
// label. The number is centred in the square around the disc, 26 units a side for text 15 high.
void MapPainter::DrawWaypointDisc(MapPicture& picture, platform::Vec2 at, const std::string& number,
                                  float unit) const {
    const float radius = 13.0f * unit;
    picture.raster.FillDisc(at, radius + 2.5f * unit, Casing);
    picture.raster.FillDisc(at, radius, White);
    DrawText(picture, number, 15.0f * unit, at - radius, at + radius, platform::TextAlignment::MiddleCenter,
             DiscInk);
}

void MapPainter::DrawMarks(const LevelMap& map, MapPicture& picture, float unit) const {
    for (const MapMark& mark : map.Marks()) {
        DrawMark(picture.raster, mark.kind, picture.projection.ToPixel(mark.position),
                 OnPicture(mark.forward), unit);
    }
}

// Serves both the map and the legend, which passes straight up as the facing. The facing must be a
// unit vector, since the wedge and the box are measured along it; the hostage and barrel symbols
// ignore it.
void MapPainter::DrawMark(MapRaster& raster, MapMarkKind kind, platform::Vec2 at, platform::Vec2 facing,
                          float unit) const {
    const platform::Color color = MarkColor(kind);
    const platform::Vec2 side{-facing.y, facing.x};
    switch (kind) {
        case MapMarkKind::Enemy: {
            // A wedge pointing the way the enemy faces.
            const float size = 11.0f * unit;
            // For an enemy facing up at unit 1, the corners lie at (0, -14.3), (11, 11), (0, 4.95)
            // and (-11, 11) from the mark: the tip, a rear corner, the notch in the back and the
            // other rear corner. Their order follows the outline, which both the rim and the fill
            // depend on.
            const std::vector<platform::Vec2> wedge{
                at + facing * (size * 1.3f), at - facing * size + side * size, at - facing * (size * 0.45f),
                at - facing * size - side * size};
            std::vector<platform::Vec2> rim = wedge;
            rim.push_back(wedge.front());
            // Drawn before the fill, which then covers the rim's inner half and leaves about 2
            // units of it outside.
            raster.StrokeLine(rim, 4.0f * unit, Casing);
            raster.FillPolygon(wedge, color);
            break;
        }
        case MapMarkKind::Hostage: {
            const float radius = 10.0f * unit;
            raster.FillDisc(at, radius + 2.0f * unit, Casing);
            raster.FillDisc(at, radius, color);
            const float arm = radius * 0.6f;
            raster.StrokeLine({at - platform::Vec2{arm, 0.0f}, at + platform::Vec2{arm, 0.0f}}, 3.0f * unit,
                              White);
            raster.StrokeLine({at - platform::Vec2{0.0f, arm}, at + platform::Vec2{0.0f, arm}}, 3.0f * unit,
                              White);
            break;
        }
        case MapMarkKind::Barrel: {
            const float radius = 8.0f * unit;
            raster.FillDisc(at, radius + 2.0f * unit, Casing);
            raster.FillDisc(at, radius, color);
            raster.FillDisc(at, radius * 0.4f, Scaled(color, 0.6f));
            break;
        }
        case MapMarkKind::Box: {
            const float half = 7.5f * unit;
            // The corners go round the square, so 0 and 2 are opposite and the line across the box
            // joins them. Swapping the last two would twist the outline into a bow tie.
            const std::vector<platform::Vec2> square{at + (facing + side) * half, at + (facing - side) * half,
                                                     at - (facing + side) * half,
                                                     at - (facing - side) * half};
            std::vector<platform::Vec2> rim = square;
            rim.push_back(square.front());
            raster.StrokeLine(rim, 4.0f * unit, Casing);
            raster.FillPolygon(square, color);
            raster.StrokeLine({square[0], square[2]}, 1.5f * unit, Scaled(color, 0.65f));
            break;
        }
    }
}

// The blocks stack by moving cursor.top, so the order of these calls is their order on the
// picture. DrawScaleBar takes no cursor; it returns its lower edge, and 40 units of space are
// added here. The number of rows does not depend on the level, so the column ends 1052 units down,
// within the picture's 1920.
void MapPainter::DrawLegend(const LevelMap& map, MapPicture& picture, const Layout& layout) const {
    LegendCursor cursor{layout.legendLeft, layout.legendLeft + layout.legendWidth, Margin * layout.unit,
                        layout.unit};
    DrawTitle(map, picture, cursor);
    DrawForwardArrow(picture, cursor);
    cursor.top = DrawScaleBar(picture, layout, cursor.top) + 40.0f * cursor.unit;
    DrawRouteKey(picture, cursor);
    DrawMarkKey(picture, cursor);
    DrawSummary(map, picture, cursor);
}

void MapPainter::DrawTitle(const LevelMap& map, MapPicture& picture, LegendCursor& cursor) const {
    const float u = cursor.unit;
    // Index 0 and the -1 a LevelMap starts with fall back to the scene's name.
    const std::string title = map.BuildIndex() > 0 ? "Level " + std::to_string(map.BuildIndex()) : map.Name();
    DrawText(picture, title, 40.0f * u, {cursor.left, cursor.top}, {cursor.right, cursor.top + 48.0f * u},
             platform::TextAlignment::UpperLeft, Ink);
    cursor.top += 52.0f * u;
    DrawText(picture, map.Name() + ", seen from above", 19.0f * u, {cursor.left, cursor.top},
             {cursor.right, cursor.top + 24.0f * u}, platform::TextAlignment::UpperLeft, SoftInk);
    cursor.top += 56.0f * u;
}

void MapPainter::DrawForwardArrow(MapPicture& picture, LegendCursor& cursor) const {
    const float u = cursor.unit;
    const platform::Vec2 tip{cursor.left + 18.0f * u, cursor.top};
    const platform::Vec2 base = tip + platform::Vec2{0.0f, 62.0f * u};
    // The shaft ends 12 units below the tip, hidden under the head, which is 22 long; run to the
    // tip, its blunt end would show beside the point.
    picture.raster.StrokeLine({base, tip + platform::Vec2{0.0f, 12.0f * u}}, 5.0f * u, Ink);
    picture.raster.FillPolygon(
        {tip, tip + platform::Vec2{-12.0f * u, 22.0f * u}, tip + platform::Vec2{12.0f * u, 22.0f * u}}, Ink);
    DrawText(picture, "forward (+z)", 21.0f * u, {cursor.left + 46.0f * u, cursor.top + 6.0f * u},
             {cursor.right, cursor.top + 56.0f * u}, platform::TextAlignment::MiddleLeft, Ink);
    cursor.top += 96.0f * cursor.unit;
}

// Writes the text, moves the cursor down a row and returns the centre for the symbol in the row
// just written. That centre is 26 units in and the text starts at 64, so a route sample reaching
// 20 to each side fits between. Each call uses up a row, so a caller that draws several shapes in
// one row has to keep the returned point.
platform::Vec2 MapPainter::DrawKeyRow(MapPicture& picture, LegendCursor& cursor,
                                      const std::string& text) const {
    const float rowHeight = LegendRowHeight * cursor.unit;
    DrawText(picture, text, 21.0f * cursor.unit, {cursor.left + 64.0f * cursor.unit, cursor.top},
             {cursor.right, cursor.top + rowHeight}, platform::TextAlignment::MiddleLeft, Ink);
    const platform::Vec2 symbol{cursor.left + 26.0f * cursor.unit, cursor.top + rowHeight * 0.5f};
    cursor.top += rowHeight;
    return symbol;
}

void MapPainter::DrawKeyHeading(MapPicture& picture, LegendCursor& cursor, const std::string& text) const {
    const float rowHeight = LegendRowHeight * cursor.unit;
    DrawText(picture, text, 23.0f * cursor.unit, {cursor.left, cursor.top},
             {cursor.right, cursor.top + rowHeight}, platform::TextAlignment::MiddleLeft, SoftInk);
    cursor.top += rowHeight;
}

void MapPainter::DrawStrokeSample(MapRaster& raster, platform::Vec2 at, RouteStroke stroke,
                                  float unit) const {
    const std::vector<platform::Vec2> sample{at - platform::Vec2{20.0f * unit, 0.0f},
                                             at + platform::Vec2{20.0f * unit, 0.0f}};
    raster.StrokeLine(sample, 11.0f * unit, Casing);
    raster.StrokeLine(sample, 6.0f * unit, StrokeColor(stroke));
}

void MapPainter::DrawAttackBar(MapRaster& raster, platform::Vec2 at, platform::Vec2 across,
                               float unit) const {
    // The direction must be a unit vector. A reach of 15 carries the bar well past the route's
    // casing, which extends 5.5 from its middle, and the wider white stroke leaves an edge of 2
    // along each side.
    const platform::Vec2 reach = across * (15.0f * unit);
    raster.StrokeLine({at - reach, at + reach}, 9.0f * unit, White);
    raster.StrokeLine({at - reach, at + reach}, 5.0f * unit, AttackColor());
}

void MapPainter::DrawRouteKey(MapPicture& picture, LegendCursor& cursor) const {
    const float u = cursor.unit;
    DrawKeyHeading(picture, cursor, "Route");
    const std::array<std::pair<RouteStroke, const char*>, 5> strokes{
        {{RouteStroke::Floor, "floor"},
         {RouteStroke::BezierCurve, "Bézier curve"},
         {RouteStroke::Jump, "jump, dots: samples"},
         {RouteStroke::WallRight, "right wall"},
         {RouteStroke::WallLeft, "left wall"}}};
    for (const auto& [stroke, text] : strokes) {
        const platform::Vec2 at = DrawKeyRow(picture, cursor, text);
        DrawStrokeSample(picture.raster, at, stroke, u);
        if (stroke == RouteStroke::Jump) {
            DrawJumpSample(picture.raster, at, u);
        }
    }
    DrawWaypointDisc(picture, DrawKeyRow(picture, cursor, "waypoint, in route order"), "1", u);
    const platform::Vec2 at = DrawKeyRow(picture, cursor, "combat may begin");
    DrawStrokeSample(picture.raster, at, RouteStroke::Floor, u);
    // The sample line runs left to right, so the bar across it is vertical.
    DrawAttackBar(picture.raster, at, {0.0f, 1.0f}, u);
    cursor.top += LegendRowHeight * 0.5f * u;
}

void MapPainter::DrawMarkKey(MapPicture& picture, LegendCursor& cursor) const {
    const float u = cursor.unit;
    DrawKeyHeading(picture, cursor, "Marks");
    const platform::Vec2 up{0.0f, -1.0f};
    DrawMark(picture.raster, MapMarkKind::Enemy,
             DrawKeyRow(picture, cursor, "enemy, pointing where it faces"), up, u);
    DrawMark(picture.raster, MapMarkKind::Hostage, DrawKeyRow(picture, cursor, "hostage"), up, u);
    DrawMark(picture.raster, MapMarkKind::Barrel, DrawKeyRow(picture, cursor, "barrel"), up, u);
    DrawMark(picture.raster, MapMarkKind::Box, DrawKeyRow(picture, cursor, "box"), up, u);
    const float rowHeight = LegendRowHeight * u;
    DrawText(picture, "scenery: lighter is higher", 19.0f * u, {cursor.left, cursor.top},
             {cursor.right, cursor.top + rowHeight}, platform::TextAlignment::MiddleLeft, SoftInk);
    cursor.top += rowHeight * 1.5f;
}

void MapPainter::DrawSummary(const LevelMap& map, MapPicture& picture, LegendCursor& cursor) const {
    // The lines below read slots 0 to 3 as enemy, hostage, barrel and box. Reordering MapMarkKind
    // would swap those figures, and a fifth kind needs a larger array.
    std::array<int, 4> counts{};  // by MapMarkKind
    for (const MapMark& mark : map.Marks()) {
        ++counts[static_cast<std::size_t>(mark.kind)];
    }
    float length = 0.0f;
    int fights = 0;
    for (const RouteStop& stop : map.Route()) {
        for (std::size_t i = 1; i < stop.path.size(); ++i) {
            // Distances are taken in 3D, so climbs count too: from (0, 0, 0) to (3, 4, 0) adds 5.
            // Starting at the second point leaves out the last waypoint, whose path is empty.
            length += glm::distance(stop.path[i - 1], stop.path[i]);
        }
        fights += stop.attackPoint ? 1 : 0;
    }
    const std::array<std::string, 4> lines{
        Plural(static_cast<int>(map.Route().size()), "waypoint", "waypoints") + ", " +
            std::to_string(static_cast<long>(std::lround(length))) + " m",
        Plural(fights, "fight", "fights") + ", " + Plural(counts[0], "enemy", "enemies"),
        Plural(counts[1], "hostage", "hostages"),
        Plural(counts[2], "barrel", "barrels") + ", " + Plural(counts[3], "box", "boxes")};
    const float lineHeight = 30.0f * cursor.unit;
    for (const std::string& line : lines) {
        DrawText(picture, line, 21.0f * cursor.unit, {cursor.left, cursor.top},
                 {cursor.right, cursor.top + lineHeight}, platform::TextAlignment::MiddleLeft, Ink);
        cursor.top += lineHeight;
    }
}

float MapPainter::DrawScaleBar(MapPicture& picture, const Layout& layout, float top) const {
    const float u = layout.unit;
    const float ppm = picture.projection.pixelsPerMetre;
    // The 90 units held back cover the bar's inset of 8 and the right-hand label, whose box
    // reaches 60 past the bar's end. At unit 1 and 38 pixels a metre, the remaining 290 pixels
    // span 7.6 m, rounded down to 5 m: a bar of 190 pixels in blocks of 1 m.
    const float metres = RoundLength((layout.legendWidth - 90.0f * u) / ppm);
    const float length = metres * ppm;
    const float left = layout.legendLeft + 8.0f * u;
    const float barTop = top + 30.0f * u;
    const float barHeight = 10.0f * u;
    // Five blocks, alternately filled, as on a printed map.
    for (int block = 0; block < 5; ++block) {
        const float x0 = left + length * static_cast<float>(block) / 5.0f;
        const float x1 = left + length * static_cast<float>(block + 1) / 5.0f;
        const std::vector<platform::Vec2> rect{
            {x0, barTop}, {x1, barTop}, {x1, barTop + barHeight}, {x0, barTop + barHeight}};
        picture.raster.FillPolygon(rect, block % 2 == 0 ? Ink : Casing);
    }
    const std::vector<platform::Vec2> frame{{left, barTop},
                                            {left + length, barTop},
                                            {left + length, barTop + barHeight},
                                            {left, barTop + barHeight},
                                            {left, barTop}};
    picture.raster.StrokeLine(frame, 1.5f * u, Ink);
    char text[32];
    // The %g format drops trailing zeros, so lengths read "5 m" or "0.5 m".
    std::snprintf(text, sizeof text, "%g m", static_cast<double>(metres));
    DrawText(picture, "0", 19.0f * u, {left - 20.0f * u, top}, {left + 20.0f * u, barTop - 4.0f * u},
             platform::TextAlignment::LowerCenter, Ink);
    DrawText(picture, text, 19.0f * u, {left + length - 60.0f * u, top},
             {left + length + 60.0f * u, barTop - 4.0f * u}, platform::TextAlignment::LowerCenter, Ink);
    return barTop + barHeight;
}

void MapPainter::DrawText(MapPicture& picture, const std::string& text, float pixelHeight,
                          platform::Vec2 topLeft, platform::Vec2 bottomRight,
                          platform::TextAlignment alignment, platform::Color color) const {
    const float height = static_cast<float>(picture.raster.Height());
    // The font lays out from the bottom-left corner, y up; the picture runs y down.
    const platform::Rect box{{topLeft.x, height - bottomRight.y}, {bottomRight.x, height - topLeft.y}};
    const frontend::GlyphRun run = _font.Arrange(text, pixelHeight, box, alignment);
    // A baked height of 0 is taken as nothing to draw, and no label is recorded either.
    if (run.bakedHeight == 0) {
        return;
    }
    const frontend::GlyphSheet& sheet = _font.Sheet(run.bakedHeight);
    for (const frontend::GlyphQuad& glyph : run.glyphs) {
        BlendGlyph(picture.raster, glyph, sheet, color);
    }
    // The position kept is the middle of the box, not of the glyphs, so text aligned left in a
    // wide box is still recorded at the box's centre.
    picture.labels.push_back({text, (topLeft + bottomRight) * 0.5f});
}

}  // namespace app
