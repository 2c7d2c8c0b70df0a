#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/FontFace.h"
#include "frontend/Gl.h"
#include "platform/ui/Rect.h"
#include "platform/ui/TextLabel.h"

namespace frontend {

// Text laid out in a rectangle: the glyphs of one atlas texture.
struct TextLayout {
    GLuint texture = 0;
    std::vector<GlyphQuad> glyphs;
};

// A FontFace whose glyph sheets are uploaded as atlas textures, one for each pixel height in use.
class FontAtlas {
public:
    static constexpr int MaxBakedHeight = FontFace::MaxBakedHeight;  // pixels

    // The DejaVu Sans file found when the program was built.
    static std::filesystem::path DefaultFile() { return FontFace::DefaultFile(); }
    // Null, with the reason in `error`, when the file cannot be read or is no TrueType font.
    static std::unique_ptr<FontAtlas> Load(const std::filesystem::path& file, std::string& error);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Lays out UTF-8 text as FontFace::Arrange does, in screen pixels from the bottom-left corner.
    TextLayout Arrange(std::string_view text, float pixelHeight, const platform::Rect& rect,
                       platform::TextAlignment alignment);

private:
    explicit FontAtlas(std::unique_ptr<FontFace> face) : _face(std::move(face)) {}
    GLuint TextureFor(int bakedHeight);

    std::unique_ptr<FontFace> _face;
    std::map<int, GLuint> _textures;  // by baked pixel height
};

}  // namespace frontend
