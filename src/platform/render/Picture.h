#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/data/AssetLibrary.h"

namespace platform {

// A PNG picture (a UI image's sprite, a material's texture), decoded to 8-bit RGBA, the top row
// first. (GL puts a texture's first row at the bottom: the front end flips rows or coordinates.)
class Picture : public Asset {
public:
    static constexpr const char* AssetKind = "a picture";
    static std::shared_ptr<Picture> LoadAsset(const AssetSource& source, LoadErrors& errors);

    int Width() const { return _width; }    // pixels
    int Height() const { return _height; }  // pixels
    // Width × height × 4 bytes: red, green, blue, alpha.
    const std::vector<std::uint8_t>& Pixels() const { return _pixels; }

private:
    int _width = 0;
    int _height = 0;
    std::vector<std::uint8_t> _pixels;
};

}  // namespace platform
