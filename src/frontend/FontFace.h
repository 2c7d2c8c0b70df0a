#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"
#include "platform/ui/Rect.h"
#include "platform/ui/TextLabel.h"

namespace frontend {

// One glyph to draw: its rectangle in pixels from the bottom-left corner and its place in the
// glyph sheet of its height (t = 0 is the sheet's top row).
struct GlyphQuad {
    platform::Rect rect;
    platform::Vec2 uvTopLeft{0.0f};
    platform::Vec2 uvBottomRight{0.0f};
};

// The glyphs of one pixel height packed into a square of coverage values (0 clear, 255 covered),
// rows from the top. A sheet whose glyphs did not fit in the largest square has side 0.
struct GlyphSheet {
    int side = 0;
    std::vector<std::uint8_t> coverage;
};

// Text laid out by a FontFace: the glyphs of the sheet of one baked height.
struct GlyphRun {
    int bakedHeight = 0;  // pixels; the key of the sheet the glyphs' uv point into
    std::vector<GlyphQuad> glyphs;
};

// A TrueType font rasterised by stb_truetype into one glyph sheet for each pixel height in use
// (heights above MaxBakedHeight are scaled up from it), with no GL: the window uploads the sheets as
// textures, and a headless picture copies the coverage itself. It covers printable ASCII, Latin-1 and
// the general punctuation of U+2010–U+2027; other characters draw as '?'.
class FontFace {
public:
    static constexpr int MaxBakedHeight = 128;  // pixels

    // The DejaVu Sans file found when the program was built.
    static std::filesystem::path DefaultFile();
    // Null, with the reason in `error`, when the file cannot be read or is no TrueType font.
    static std::unique_ptr<FontFace> Load(const std::filesystem::path& file, std::string& error);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Lays out UTF-8 text, split into lines at '\n', `pixelHeight` high (the font's ascent to its
    // descent), aligned in `rect` (pixels from the bottom-left). Lines are not wrapped; text may
    // overflow. Below one pixel of height nothing is laid out (baked height 0).
    GlyphRun Arrange(std::string_view text, float pixelHeight, const platform::Rect& rect,
                     platform::TextAlignment alignment);
    // The sheet that Arrange's glyphs of `bakedHeight` point into; baked on first use.
    const GlyphSheet& Sheet(int bakedHeight);

private:
    struct Baked;
    struct FontInfo;

    FontFace();
    Baked& BakedFor(int pixelHeight);

    std::vector<unsigned char> _file;
    std::unique_ptr<FontInfo> _font;
    std::map<int, std::unique_ptr<Baked>> _baked;  // by pixel height
};

}  // namespace frontend
