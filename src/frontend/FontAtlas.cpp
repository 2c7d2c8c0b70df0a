/*
 * Puts GL textures behind a FontFace. Arrange lets the face lay the text out, then pairs the
 * glyphs with the texture of their baked height, which TextureFor uploads on first use and keeps
 * until destruction. Uploads and deletion both need a current GL context.
 */
#include "frontend/FontAtlas.h"

#include <cstdint>

#include "frontend/TextureCache.h"

namespace frontend {

std::unique_ptr<FontAtlas> FontAtlas::Load(const std::filesystem::path& file, std::string& error) {
    std::unique_ptr<FontFace> face = FontFace::Load(file, error);
    if (face == nullptr) {
        return nullptr;
    }
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<FontAtlas>(new FontAtlas(std::move(face)));
}

FontAtlas::~FontAtlas() {
    for (const auto& [height, texture] : _textures) {
        glDeleteTextures(1, &texture);
    }
}

GLuint FontAtlas::TextureFor(int bakedHeight) {
    auto found = _textures.find(bakedHeight);
    if (found != _textures.end()) {
        return found->second;
    }
    const GlyphSheet& sheet = _face->Sheet(bakedHeight);
    // White everywhere, the glyph coverage as alpha: drawn by the same program as pictures. A sheet
    // that could not be packed uploads as one clear texel.
    const int side = sheet.side > 0 ? sheet.side : 1;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4, 255);
    for (std::size_t i = 0; i * 4 < rgba.size(); ++i) {
        // Coverage has one byte a texel and the picture four, so texel i lands in byte i * 4 + 3.
        rgba[i * 4 + 3] = sheet.side > 0 ? sheet.coverage[i] : 0;
    }
    const GLuint texture = MakeTexture(side, side, rgba.data(), GL_LINEAR);
    _textures.emplace(bakedHeight, texture);
    return texture;
}

TextLayout FontAtlas::Arrange(std::string_view text, float pixelHeight, const platform::Rect& rect,
                              platform::TextAlignment alignment) {
    GlyphRun run = _face->Arrange(text, pixelHeight, rect, alignment);
    TextLayout layout;
    // Height 0 means that nothing was laid out; the texture stays 0 and no sheet is baked for it.
    if (run.bakedHeight > 0) {
        layout.texture = TextureFor(run.bakedHeight);
    }
    layout.glyphs = std::move(run.glyphs);
    return layout;
}

}  // namespace frontend
