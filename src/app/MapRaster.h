#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Math.h"

namespace app {

// An opaque picture drawn in software, for pictures made without a window or GL. Coordinates are
// pixels from the top-left corner, x to the right and y down, as the PNG stores its rows; pixel
// (x, y) covers [x, x + 1) × [y, y + 1), so its centre is (x + 0.5, y + 0.5). Shapes are drawn with
// smooth edges: each blends its colour over what is there by the share of the pixel it covers.
class MapRaster {
public:
    MapRaster(int width, int height, platform::Color background);

    int Width() const { return _width; }
    int Height() const { return _height; }
    // The pixel's colour, 8 bits a channel as 0..1; the background outside the picture.
    platform::Color At(int x, int y) const;

    // Blends `color` over the pixel by `coverage` (0..1) × the colour's alpha; nothing outside.
    void Blend(int x, int y, float coverage, platform::Color color);
    // A polygon of any shape, filled by the even-odd rule.
    void FillPolygon(const std::vector<platform::Vec2>& corners, platform::Color color);
    void FillDisc(platform::Vec2 centre, float radius, platform::Color color);
    // A line `width` pixels across through the points, with round ends and joins; a single point
    // draws a dot.
    void StrokeLine(const std::vector<platform::Vec2>& points, float width, platform::Color color);

    // 8-bit RGB, top row first; false with the reason in `error` when the file cannot be written.
    bool WritePng(const std::filesystem::path& file, std::string& error) const;

private:
    std::size_t Index(int x, int y) const;

    int _width;
    int _height;
    platform::Color _background;
    std::vector<std::uint8_t> _rgb;
};

}  // namespace app
