/*
 * Copies the framebuffer's colours into CPU memory and serves them as single colours or as a PNG.
 * Capture fills a byte list in GL's bottom-up row order; At reads it in that same order, while
 * WritePng walks the rows backwards. Alpha is read with each pixel but left out of both results.
 */
#include "frontend/Screenshot.h"

#include "frontend/Gl.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

namespace frontend {

namespace {

constexpr int RgbaChannels = 4;
constexpr int RgbChannels = 3;

}  // namespace

Screenshot Screenshot::Capture(int width, int height) {
    Screenshot shot;
    shot._width = width;
    shot._height = height;
    shot._rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * RgbaChannels);
    glFinish();
    // Packs rows without padding, to match the buffer's size: 3 pixels take 12 bytes, but an
    // alignment of 8 would start rows 16 bytes apart and run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, shot._rgba.data());
    return shot;
}

platform::Color Screenshot::At(int x, int y) const {
    // Nothing is range-checked here, so x and y must lie inside the picture. With a width of 4,
    // pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) *
        RgbaChannels;
    return {_rgba[at] / 255.0f, _rgba[at + 1] / 255.0f, _rgba[at + 2] / 255.0f, 1.0f};
}

bool Screenshot::WritePng(const std::filesystem::path& file, std::string& error) const {
    // Blending leaves the framebuffer's alpha meaningless: the picture is opaque.
    std::vector<std::uint8_t> rgb;
    rgb.reserve(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * RgbChannels);
    for (int row = _height - 1; row >= 0; --row) {
        const std::uint8_t* pixel =
            _rgba.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(_width) * RgbaChannels;
        for (int x = 0; x < _width; ++x, pixel += RgbaChannels) {
            rgb.insert(rgb.end(), pixel, pixel + RgbChannels);
        }
    }
    if (stbi_write_png(file.string().c_str(), _width, _height, RgbChannels, rgb.data(),
                       _width * RgbChannels) == 0) {
        error = "cannot write the picture '" + file.string() + "'";
        return false;
    }
    return true;
}

}  // namespace frontend
