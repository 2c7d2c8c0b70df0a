#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/Gl.h"
#include "platform/math/Math.h"
#include "platform/ui/Rect.h"
#include "platform/ui/TextLabel.h"

namespace frontend {

// One glyph to draw: its rectangle in screen pixels from the bottom-left corner and its place in
// the atlas texture (t = 0 is the atlas's top row).
struct GlyphQuad {
    platform::Rect rect;
    platform::Vec2 uvTopLeft{0.0f};
    platform::Vec2 uvBottomRight{0.0f};
};

// Text laid out in a rectangle: the glyphs of one atlas texture.
struct TextLayout {
    GLuint texture = 0;
    std::vector<GlyphQuad> glyphs;
};

// A TrueType font rasterised by stb_truetype into one atlas texture for each pixel height in use
// (heights above MaxBakedHeight are scaled up from it). It covers printable ASCII, Latin-1 and the
// general punctuation of U+2010–U+2027; other characters draw as '?'.
class FontAtlas {
public:
    static constexpr int MaxBakedHeight = 128;  // pixels

    // The DejaVu Sans file found when the program was built.
    static std::filesystem::path DefaultFile();
    // Null, with the reason in `error`, when the file cannot be read or is no TrueType font.
    static std::unique_ptr<FontAtlas> Load(const std::filesystem::path& file, std::string& error);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Lays out UTF-8 text, split into lines at '\n', `pixelHeight` high (the font's ascent to its
    // descent), aligned in `rect` (screen pixels). Lines are not wrapped; text may overflow.
    TextLayout Arrange(std::string_view text, float pixelHeight, const platform::Rect& rect,
                       platform::TextAlignment alignment);

private:
    struct Baked;

    FontAtlas();
    Baked& BakedFor(int pixelHeight);

    std::vector<unsigned char> _file;
    struct FontInfo;
    std::unique_ptr<FontInfo> _font;
    std::map<int, std::unique_ptr<Baked>> _baked;  // by pixel height
};

}  // namespace frontend
