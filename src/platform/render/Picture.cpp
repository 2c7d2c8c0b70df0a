#include "platform/render/Picture.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace platform {

namespace {

constexpr std::array<std::uint8_t, 8> PngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int RgbaChannels = 4;

}  // namespace

std::shared_ptr<Picture> Picture::LoadAsset(const AssetSource& source, LoadErrors& errors) {
    std::ifstream in(source.file, std::ios::binary);
    if (!in) {
        errors.Add(source.name, "", "cannot read the picture file");
        return nullptr;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    if (bytes.size() < PngSignature.size() ||
        !std::equal(PngSignature.begin(), PngSignature.end(), bytes.begin())) {
        errors.Add(source.name, "", "a picture is a PNG file, and this one does not start like one");
        return nullptr;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* decoded = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                                             &channels, RgbaChannels);
    if (decoded == nullptr) {
        errors.Add(source.name, "", std::string("the PNG cannot be decoded: ") + stbi_failure_reason());
        return nullptr;
    }
    auto picture = std::make_shared<Picture>();
    picture->_width = width;
    picture->_height = height;
    const std::size_t size =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * RgbaChannels;
    picture->_pixels.assign(decoded, decoded + size);
    stbi_image_free(decoded);
    return picture;
}

}  // namespace platform
