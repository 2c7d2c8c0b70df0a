#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/data/AssetLibrary.h"

namespace platform {

// A PNG picture (a UI image's sprite, a material's texture), decoded to 8-bit RGBA, the top row
// first. (GL puts a texture's first row at the bottom: the front end flips rows or coordinates.)
//
// Loading reads the file and checks its structure (signature, every chunk whole with its checksum,
// a sound header, image data, the end marker) and takes the size from the header; the pixels are
// decoded on the first call to Pixels(). Headless runs never draw, so a scene load pays for no
// decoding.
class Picture : public Asset {
public:
    static constexpr const char* AssetKind = "a picture";
    static std::shared_ptr<Picture> LoadAsset(const AssetSource& source, LoadErrors& errors);

    int Width() const { return _width; }    // pixels
    int Height() const { return _height; }  // pixels
    // Width × height × 4 bytes: red, green, blue, alpha. Decoded once, on the first call; empty when
    // the compressed image data within sound chunks cannot be decoded after all.
    const std::vector<std::uint8_t>& Pixels() const;

private:
    void Decode() const;

    int _width = 0;
    int _height = 0;
    // The file's bytes, kept until the pixels are decoded.
    mutable std::vector<std::uint8_t> _file;
    mutable std::once_flag _decoded;
    mutable std::vector<std::uint8_t> _pixels;
};

}  // namespace platform
