#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/math/Color.h"

namespace frontend {

// The pixels of the current GL framebuffer, read back after drawing.
class Screenshot {
public:
    // Reads the `width` × `height` pixels from the bottom-left corner of the bound framebuffer.
    static Screenshot Capture(int width, int height);

    int Width() const { return _width; }
    int Height() const { return _height; }
    // 8-bit red, green, blue of the pixel `x` from the left and `y` from the bottom, as 0..1.
    platform::Color At(int x, int y) const;

    // An opaque 8-bit RGB PNG, top row first; false with the reason in `error` when it cannot be written.
    bool WritePng(const std::filesystem::path& file, std::string& error) const;

private:
    int _width = 0;
    int _height = 0;
    std::vector<std::uint8_t> _rgba;  // rows from the bottom, as GL reads them
};

}  // namespace frontend
