/*
 * Keeps an opaque RGB picture in one byte buffer and draws smooth-edged shapes into it. Each shape
 * call first rejects input it cannot draw, then takes a pixel box clipped to the picture, works
 * out a coverage for each pixel in it and hands that to Blend, the one place where pixels change
 * after construction. Polygons get their coverage by counting sample points, lines and discs from
 * the distance to the nearest segment. Because a blend mixes with what the buffer already holds,
 * later shapes lie over earlier ones and the order of calls matters.
 */
#include "app/MapRaster.h"

#include <algorithm>
#include <cmath>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace app {

namespace {

constexpr int Channels = 3;
// Polygon edges are smoothed by sampling each pixel at SubSamples × SubSamples points.
constexpr int SubSamples = 4;

std::uint8_t ToByte(float channel) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

float DistanceToSegment(platform::Vec2 point, platform::Vec2 a, platform::Vec2 b) {
    const platform::Vec2 along = b - a;
    const float lengthSquared = glm::dot(along, along);
    // Clamping t to 0..1 makes points past an end measure to that end, which gives lines their
    // round caps and joins. Two equal points give length 0, so t is set to 0 rather than dividing
    // by zero.
    const float t =
        lengthSquared > 0.0f ? std::clamp(glm::dot(point - a, along) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    return glm::length(point - (a + along * t));
}

// The pixels a shape reaching `reach` beyond the points' bounds may touch, clipped to the picture:
// [x0, x1) × [y0, y1).
struct PixelBox {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
};

// Needs at least one point, since it reads front(); both callers have checked that by then.
PixelBox BoxAround(const std::vector<platform::Vec2>& points, float reach, int width, int height) {
    platform::Vec2 low = points.front();
    platform::Vec2 high = points.front();
    for (const platform::Vec2& point : points) {
        low = glm::min(low, point);
        high = glm::max(high, point);
    }
    // Clamped as floats first: a far-off point must not overflow the conversion.
    const auto clampTo = [](float value, int limit) {
        return static_cast<int>(std::clamp(value, 0.0f, static_cast<float>(limit)));
    };
    // The upper bounds are exclusive, hence the extra 1: corners from x = 2 to 5 with no reach
    // give x0 = 2 and x1 = 6. A shape wholly off one side clamps both bounds to the same value, so
    // its box is empty and the loops do nothing.
    return {clampTo(std::floor(low.x - reach), width), clampTo(std::floor(low.y - reach), height),
            clampTo(std::ceil(high.x + reach) + 1.0f, width),
            clampTo(std::ceil(high.y + reach) + 1.0f, height)};
}

// Counts the edges crossed by a ray from the point towards +x; an odd count means inside. Starting
// j at the last corner closes the outline.
bool Inside(const std::vector<platform::Vec2>& corners, platform::Vec2 point) {
    bool inside = false;
    for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const platform::Vec2 a = corners[i];
        const platform::Vec2 b = corners[j];
        // The pair of strict tests counts a corner level with the point once where the outline
        // passes through it, and skips horizontal edges, so the division by b.y - a.y is never by
        // zero.
        if ((a.y > point.y) != (b.y > point.y) &&
            point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

// Must run before BoxAround: clamping does not remove a NaN, and converting one to int is
// undefined.
bool AllFinite(const std::vector<platform::Vec2>& points) {
    return std::all_of(points.begin(), points.end(),
                       [](platform::Vec2 point) { return std::isfinite(point.x) && std::isfinite(point.y); });
}

}  // namespace

MapRaster::MapRaster(int width, int height, platform::Color background)
    : _width(std::max(width, 1)), _height(std::max(height, 1)), _background(background) {
    _rgb.resize(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * Channels);
    for (std::size_t i = 0; i < _rgb.size(); i += Channels) {
        _rgb[i] = ToByte(background.r);
        _rgb[i + 1] = ToByte(background.g);
        _rgb[i + 2] = ToByte(background.b);
    }
}

std::size_t MapRaster::Index(int x, int y) const {
    // Widened before multiplying so that a large picture does not overflow int. There is no bounds
    // check here; At and Blend test the coordinates first.
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) *
           Channels;
}

platform::Color MapRaster::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return _background;
    }
    const std::size_t at = Index(x, y);
    return {_rgb[at] / 255.0f, _rgb[at + 1] / 255.0f, _rgb[at + 2] / 255.0f, 1.0f};
}

void MapRaster::Blend(int x, int y, float coverage, platform::Color color) {
    const float share = std::clamp(coverage, 0.0f, 1.0f) * std::clamp(color.a, 0.0f, 1.0f);
    if (x < 0 || y < 0 || x >= _width || y >= _height || share <= 0.0f) {
        return;
    }
    const platform::Color blended = platform::Lerp(At(x, y), color, share);
    const std::size_t at = Index(x, y);
    _rgb[at] = ToByte(blended.r);
    _rgb[at + 1] = ToByte(blended.g);
    _rgb[at + 2] = ToByte(blended.b);
}

void MapRaster::FillPolygon(const std::vector<platform::Vec2>& corners, platform::Color color) {
    if (corners.size() < 3 || !AllFinite(corners)) {
        return;
    }
    const PixelBox box = BoxAround(corners, 0.0f, _width, _height);
    constexpr float Step = 1.0f / SubSamples;
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            int covered = 0;
            for (int sy = 0; sy < SubSamples; ++sy) {
                for (int sx = 0; sx < SubSamples; ++sx) {
                    const platform::Vec2 sample{
                        static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) * Step,
                        static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) * Step};
                    covered += Inside(corners, sample) ? 1 : 0;
                }
            }
            // With 4 × 4 samples coverage moves in steps of 1/16, so 8 samples inside give 0.5.
            Blend(x, y, static_cast<float>(covered) / (SubSamples * SubSamples), color);
        }
    }
}

void MapRaster::FillDisc(platform::Vec2 centre, float radius, platform::Color color) {
    StrokeLine({centre}, radius * 2.0f, color);
}

void MapRaster::StrokeLine(const std::vector<platform::Vec2>& points, float width, platform::Color color) {
    // Written as !(width > 0) so that a NaN width is refused along with zero and negative ones.
    if (points.empty() || !AllFinite(points) || !(width > 0.0f) || !std::isfinite(width)) {
        return;
    }
    const float half = width * 0.5f;
    // Coverage fades to 0 at half + 0.5 from the line, so one extra pixel of reach takes in the
    // whole soft edge.
    const PixelBox box = BoxAround(points, half + 1.0f, _width, _height);
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            const platform::Vec2 centre{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            // The nearest distance over all segments is found before the single blend, so a
            // translucent line does not build up where its segments meet or cross. For width 4,
            // distances of 1.5, 2 and 2.5 give coverage 1, 0.5 and 0.
            float nearest = glm::length(centre - points.front());
            for (std::size_t i = 1; i < points.size(); ++i) {
                nearest = std::min(nearest, DistanceToSegment(centre, points[i - 1], points[i]));
            }
            // A pixel whose centre lies on the edge is half covered.
            Blend(x, y, half + 0.5f - nearest, color);
        }
    }
}

bool MapRaster::WritePng(const std::filesystem::path& file, std::string& error) const {
    if (stbi_write_png(file.string().c_str(), _width, _height, Channels, _rgb.data(), _width * Channels) ==
        0) {
        error = "cannot write the picture '" + file.string() + "'";
        return false;
    }
    return true;
}

}  // namespace app
