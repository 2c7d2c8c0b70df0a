/*
 * Maps pictures to GL textures, uploading each on its first Find and returning the stored texture
 * afterwards. Entries are keyed by address, with a weak pointer to tell whether the address still
 * belongs to the same picture. Upload checks the picture and either makes a texture or returns the
 * shared placeholder. Construction, uploads and destruction all call GL, so they need a current
 * context.
 */
#include "frontend/TextureCache.h"

#include <array>
#include <cstdint>
#include <vector>

#include "platform/io/Log.h"

namespace frontend {

namespace {

constexpr int PlaceholderSquares = 8;
constexpr int RgbaChannels = 4;

}  // namespace

GLuint MakeTexture(int width, int height, const std::uint8_t* pixels, GLint filter) {
    // A texture uploaded in the middle of a frame leaves the frame's binding as it was.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows in `pixels` follow one another without padding, whatever alignment was set before.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // Only level 0 is uploaded. GL's default minifying filter expects mipmaps and would leave the
    // texture incomplete, so a filter without mipmaps is needed here, such as GL_NEAREST or
    // GL_LINEAR.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return texture;
}

TextureCache::TextureCache(platform::Log& log) : _log(log) {
    constexpr std::array<std::uint8_t, 4> WhitePixel{255, 255, 255, 255};
    _white = MakeTexture(1, 1, WhitePixel.data(), GL_NEAREST);
    std::vector<std::uint8_t> checker;
    for (int y = 0; y < PlaceholderSquares; ++y) {
        for (int x = 0; x < PlaceholderSquares; ++x) {
            // Neighbours differ in x + y by one, so the colours alternate: (0, 0) is magenta, (1,
            // 0) and (0, 1) are black.
            const bool magenta = (x + y) % 2 == 0;
            checker.insert(checker.end(), {magenta ? std::uint8_t{255} : std::uint8_t{0}, 0,
                                           magenta ? std::uint8_t{255} : std::uint8_t{0}, 255});
        }
    }
    _placeholder = MakeTexture(PlaceholderSquares, PlaceholderSquares, checker.data(), GL_NEAREST);
}

TextureCache::~TextureCache() {
    for (const auto& [address, uploaded] : _pictures) {
        // Several entries may hold the one placeholder, so it is skipped here and deleted once
        // after the loop.
        if (uploaded.texture != _placeholder) {
            glDeleteTextures(1, &uploaded.texture);
        }
    }
    glDeleteTextures(1, &_placeholder);
    glDeleteTextures(1, &_white);
}

GLuint TextureCache::Find(const std::shared_ptr<const platform::Picture>& picture) {
    if (picture == nullptr) {
        return _white;
    }
    // A new address gets an entry with texture 0, which marks it as not uploaded yet.
    Uploaded& uploaded = _pictures[picture.get()];
    // An expired weak pointer locks to null, which cannot equal `picture` here, so a freed
    // picture's texture is never returned for its successor.
    if (uploaded.texture != 0 && uploaded.picture.lock() == picture) {
        return uploaded.texture;
    }
    // An address may come back for another picture after the first is freed.
    if (uploaded.texture != 0 && uploaded.texture != _placeholder) {
        glDeleteTextures(1, &uploaded.texture);
    }
    // The weak pointer does not keep the picture alive. A placeholder is stored like any other
    // texture, so a failed upload is not tried again for the same picture.
    uploaded.picture = picture;
    uploaded.texture = Upload(*picture);
    return uploaded.texture;
}

GLuint TextureCache::Upload(const platform::Picture& picture) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    std::string problem;
    // The sizes are tested for being positive before they are cast to unsigned. A 2x2 picture must
    // hold exactly 2 * 2 * 4 = 16 bytes, or GL would read beyond them.
    if (picture.Width() <= 0 || picture.Height() <= 0 ||
        picture.Pixels().size() != static_cast<std::size_t>(picture.Width()) *
                                       static_cast<std::size_t>(picture.Height()) * RgbaChannels) {
        problem = "has no pixels";
    } else if (picture.Width() > largest || picture.Height() > largest) {
        problem = "is " + std::to_string(picture.Width()) + "x" + std::to_string(picture.Height()) +
                  " pixels; the GPU takes at most " + std::to_string(largest) + " a side";
    }
    if (problem.empty()) {
        return MakeTexture(picture.Width(), picture.Height(), picture.Pixels().data(), GL_LINEAR);
    }
    // insert reports true only for a name not seen before, so pictures that share a name log one
    // error between them.
    if (_reported.insert(picture.AssetName()).second) {
        _log.Error("frontend: the picture '" + picture.AssetName() + "' " + problem +
                   "; drawing a placeholder");
    }
    return _placeholder;
}

}  // namespace frontend
