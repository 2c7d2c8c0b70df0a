#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "frontend/Gl.h"
#include "platform/render/Picture.h"

namespace platform {
class Log;
}

namespace frontend {

// GL textures of pictures, uploaded on first use with rows from the top (texture coordinate t = 0
// is the picture's top row), linear filtering, clamped at the edges. A picture that cannot be
// uploaded (no pixels, or larger than the GPU takes) draws as the placeholder — a magenta and black
// checkerboard — and logs one error naming it.
class TextureCache {
public:
    explicit TextureCache(platform::Log& log);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The picture's texture; the plain white texture for no picture.
    GLuint Find(const std::shared_ptr<const platform::Picture>& picture);
    GLuint White() const { return _white; }
    GLuint Placeholder() const { return _placeholder; }

private:
    struct Uploaded {
        std::weak_ptr<const platform::Picture> picture;
        GLuint texture = 0;
    };

    GLuint Upload(const platform::Picture& picture);

    platform::Log& _log;
    GLuint _white = 0;
    GLuint _placeholder = 0;
    std::map<const platform::Picture*, Uploaded> _pictures;
    std::set<std::string> _reported;  // names of pictures already logged as unusable
};

// A new RGBA texture of `width` × `height` from `pixels` (rows from the top), filtered as given;
// the texture bound before is bound again.
GLuint MakeTexture(int width, int height, const std::uint8_t* pixels, GLint filter);

}  // namespace frontend
