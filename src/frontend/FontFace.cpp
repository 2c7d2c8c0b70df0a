/*
 * Rasterises a TrueType font into glyph sheets and places text as quads that point into them. Load
 * reads the whole file and keeps it, since the font data is read again at each bake. Arrange
 * rounds the height, gets that height's sheet from BakedFor, decodes the text into glyph indices
 * line by line and walks a pen along each line. GlyphIndex and BakedFor must go through Ranges in
 * the same order, because an index is a position in the packed glyph array.
 */
#include "frontend/FontFace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>

#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb/stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace frontend {

namespace {

struct CodepointRange {
    int first;
    int count;
};

// Printable ASCII, Latin-1's printable half, and dashes, quotes, bullets and the ellipsis.
constexpr std::array<CodepointRange, 3> Ranges{{{0x20, 0x5F}, {0xA0, 0x60}, {0x2010, 0x18}}};
// Must lie inside Ranges: Arrange uses its glyph index without testing for -1.
constexpr char32_t Replacement = U'?';
constexpr int FirstAtlasSide = 256;  // pixels; doubled until every glyph fits
constexpr int LastAtlasSide = 4096;
constexpr int GlyphPadding = 1;  // pixels between glyphs, so that linear filtering does not bleed

// The index of a codepoint among the packed glyphs, or -1.
int GlyphIndex(char32_t codepoint) {
    int offset = 0;
    for (const CodepointRange& range : Ranges) {
        const auto first = static_cast<char32_t>(range.first);
        if (codepoint >= first && codepoint < first + static_cast<char32_t>(range.count)) {
            return offset + static_cast<int>(codepoint - first);
        }
        // Skips the glyphs of the ranges before. U+2013 is the fourth of the third range, so its
        // index is 95 + 96 + 3 = 194.
        offset += range.count;
    }
    return -1;
}

// Decodes UTF-8; malformed bytes come out as the replacement character, one each.
std::vector<char32_t> Decode(std::string_view text) {
    std::vector<char32_t> codepoints;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits tell the length of the sequence; 0 marks a byte that cannot
        // start one, such as a stray continuation byte.
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xE  ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
        // A sequence cut off by the end of the text is malformed too, and the loop below then
        // reads nothing past the end.
        bool sound = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for
        // four. The bytes C3 A9 give 3, then 3 * 64 + 0x29 = 0xE9.
        char32_t codepoint = length == 1 ? lead : lead & (0xFFu >> (length + 1));
        for (int k = 1; sound && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            sound = (next & 0xC0) == 0x80;
            codepoint = (codepoint << 6) | (next & 0x3F);
        }
        codepoints.push_back(sound ? codepoint : Replacement);
        // After a malformed byte only that byte is skipped, so a good character behind it
        // survives: C3 followed by 'A' decodes to '?' and 'A'.
        i += sound ? static_cast<std::size_t>(length) : 1;
    }
    return codepoints;
}

}  // namespace

// Wraps the library's type so that the header needs no stb include. The info points into the bytes
// of _file, which must stay unchanged once the font is initialised.
struct FontFace::FontInfo {
    stbtt_fontinfo info;
};

// All metrics and glyph advances are in pixels at the baked height; Arrange scales them for larger
// text.
struct FontFace::Baked {
    GlyphSheet sheet;
    float ascent = 0.0f;   // pixels above the baseline
    float descent = 0.0f;  // pixels below it (negative)
    float lineGap = 0.0f;  // pixels
    std::vector<stbtt_packedchar> glyphs;
};

FontFace::FontFace() : _font(std::make_unique<FontInfo>()) {}

// Defined here because the unique_ptr members need the complete types to delete them.
FontFace::~FontFace() = default;

std::filesystem::path FontFace::DefaultFile() {
    return STILLSHOT_FONT_FILE;
}

std::unique_ptr<FontFace> FontFace::Load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the font '" + file.string() + "'";
        return nullptr;
    }
    std::unique_ptr<FontFace> face(new FontFace());
    face->_file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Index 0 picks the first font where the file is a collection.
    const int offset = stbtt_GetFontOffsetForIndex(face->_file.data(), 0);
    if (offset < 0 || stbtt_InitFont(&face->_font->info, face->_file.data(), offset) == 0) {
        error = "'" + file.string() + "' is no TrueType font";
        return nullptr;
    }
    return face;
}

FontFace::Baked& FontFace::BakedFor(int pixelHeight) {
    // A reference into the map, filled at the end. A height whose glyphs fit no sheet is stored
    // too, with side 0, so the packing is not tried again.
    auto& slot = _baked[pixelHeight];
    if (slot != nullptr) {
        return *slot;
    }
    auto baked = std::make_unique<Baked>();
    int glyphCount = 0;
    for (const CodepointRange& range : Ranges) {
        glyphCount += range.count;
    }
    // 95 + 96 + 24 = 215 glyphs. The size must be final here, since the pack ranges below hold
    // pointers into the array.
    baked->glyphs.resize(static_cast<std::size_t>(glyphCount));
    std::vector<unsigned char> coverage;
    for (int side = FirstAtlasSide; side <= LastAtlasSide; side *= 2) {
        // Each attempt starts from a cleared square; the one before may have left glyphs in it.
        coverage.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
        stbtt_pack_context context;
        if (stbtt_PackBegin(&context, coverage.data(), side, side, 0, GlyphPadding, nullptr) == 0) {
            break;
        }
        std::vector<stbtt_pack_range> ranges;
        int offset = 0;
        for (const CodepointRange& range : Ranges) {
            ranges.push_back(stbtt_pack_range{static_cast<float>(pixelHeight), range.first, nullptr,
                                              range.count, baked->glyphs.data() + offset, 0, 0});
            offset += range.count;
        }
        const int packed =
            stbtt_PackFontRanges(&context, _file.data(), 0, ranges.data(), static_cast<int>(ranges.size()));
        stbtt_PackEnd(&context);
        // Zero means that some glyph did not fit, and the next side, twice as large, is tried.
        if (packed != 0) {
            baked->sheet.side = side;
            baked->sheet.coverage = std::move(coverage);
            break;
        }
    }
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;
    stbtt_GetFontVMetrics(&_font->info, &ascent, &descent, &lineGap);
    // A positive size given to the packer means ascent to descent as well, so these metrics match
    // the packed glyphs.
    const float scale = stbtt_ScaleForPixelHeight(&_font->info, static_cast<float>(pixelHeight));
    baked->ascent = static_cast<float>(ascent) * scale;
    baked->descent = static_cast<float>(descent) * scale;
    baked->lineGap = static_cast<float>(lineGap) * scale;
    slot = std::move(baked);
    return *slot;
}

const GlyphSheet& FontFace::Sheet(int bakedHeight) {
    return BakedFor(bakedHeight).sheet;
}

GlyphRun FontFace::Arrange(std::string_view text, float pixelHeight, const platform::Rect& rect,
                           platform::TextAlignment alignment) {
    GlyphRun layout;
    // The negated comparison also turns away a NaN height.
    if (!(pixelHeight >= 1.0f)) {
        return layout;
    }
    // A height of 17.6 uses the sheet of 18 and is drawn at 18; 256 uses the sheet of 128 and is
    // drawn at scale 2.
    const int bakedHeight = std::min(static_cast<int>(std::lround(pixelHeight)), MaxBakedHeight);
    const Baked& baked = BakedFor(bakedHeight);
    layout.bakedHeight = bakedHeight;
    const int side = baked.sheet.side;
    if (side == 0) {
        return layout;
    }
    const float scale =
        pixelHeight > static_cast<float>(MaxBakedHeight) ? pixelHeight / MaxBakedHeight : 1.0f;

    // Starts with one line, so even empty text has a line and size() - 1 below cannot wrap. A
    // final '\n' adds an empty line that counts towards the height.
    std::vector<std::vector<int>> lines(1);
    for (const char32_t codepoint : Decode(text)) {
        if (codepoint == U'\n') {
            lines.emplace_back();
            continue;
        }
        const int index = GlyphIndex(codepoint);
        lines.back().push_back(index >= 0 ? index : GlyphIndex(Replacement));
    }

    const float ascent = baked.ascent * scale;
    // Descent is negative, so subtracting it adds. With ascent 12, descent -3 and gap 1 a line
    // takes 16 pixels, and three lines take 2 * 16 + 15 = 47, with no gap after the last.
    const float lineHeight = (baked.ascent - baked.descent + baked.lineGap) * scale;
    const float blockHeight =
        static_cast<float>(lines.size() - 1) * lineHeight + (baked.ascent - baked.descent) * scale;
    // The alignments are numbered row by row: 5 gives 5 / 3 = 1 and 5 % 3 = 2, middle right.
    const int vertical = static_cast<int>(alignment) / 3;    // upper, middle, lower
    const int horizontal = static_cast<int>(alignment) % 3;  // left, centre, right
    const float top = vertical == 0   ? rect.max.y
                      : vertical == 1 ? rect.Center().y + blockHeight * 0.5f
                                      : rect.min.y + blockHeight;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        float width = 0.0f;
        for (const int glyph : lines[line]) {
            // The sum of the same advances that move the pen below, so centred and right-aligned
            // lines end where the measure says.
            width += baked.glyphs[static_cast<std::size_t>(glyph)].xadvance * scale;
        }
        const float left = horizontal == 0   ? rect.min.x
                           : horizontal == 1 ? rect.Center().x - width * 0.5f
                                             : rect.max.x - width;
        // Whole-pixel origins keep the texels of an unscaled sheet on screen pixels; a fractional
        // start would blur them.
        const float originX = std::round(left);
        const float baseline = std::round(top - ascent - static_cast<float>(line) * lineHeight);
        // The pen runs in sheet pixels, and scale is applied only when the quad is placed; scaling
        // the pen as well would count it twice.
        float penX = 0.0f;
        float penY = 0.0f;
        for (const int glyph : lines[line]) {
            stbtt_aligned_quad quad;
            stbtt_GetPackedQuad(baked.glyphs.data(), side, side, glyph, &penX, &penY, &quad, 1);
            // A glyph without area, such as the space, adds no quad, but the call above has
            // already moved the pen past it.
            if (quad.x1 <= quad.x0 || quad.y1 <= quad.y0) {
                continue;
            }
            // The quad is in the sheet's y-down frame around the baseline; the screen's y runs up.
            layout.glyphs.push_back(
                GlyphQuad{platform::Rect{{originX + quad.x0 * scale, baseline - quad.y1 * scale},
                                         {originX + quad.x1 * scale, baseline - quad.y0 * scale}},
                          {quad.s0, quad.t0},
                          {quad.s1, quad.t1}});
        }
    }
    return layout;
}

}  // namespace frontend
