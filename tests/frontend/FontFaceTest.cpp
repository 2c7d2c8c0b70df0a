#include "frontend/FontFace.h"

#include <cmath>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace frontend {
namespace {

using platform::Rect;
using platform::TextAlignment;

// The coverage under a glyph's place in its sheet, added up (0..255 a texel).
long CoverageUnder(const GlyphQuad& glyph, const GlyphSheet& sheet) {
    const auto texel = [&sheet](float uv) {
        return static_cast<int>(std::lround(uv * static_cast<float>(sheet.side)));
    };
    long total = 0;
    for (int t = texel(glyph.uvTopLeft.y); t < texel(glyph.uvBottomRight.y); ++t) {
        for (int s = texel(glyph.uvTopLeft.x); s < texel(glyph.uvBottomRight.x); ++s) {
            total += sheet.coverage[static_cast<std::size_t>(t) * static_cast<std::size_t>(sheet.side) +
                                    static_cast<std::size_t>(s)];
        }
    }
    return total;
}

// No window and no GL context anywhere in this file: the face must work without either.
TEST(FontFace, LaysOutGlyphsWhoseSheetTexelsHoldTheirShapesWithoutGl) {
    std::string error;
    const auto face = FontFace::Load(FontFace::DefaultFile(), error);
    ASSERT_NE(face, nullptr) << error;
    const GlyphRun run =
        face->Arrange("I.", 24.0f, Rect{{0.0f, 0.0f}, {200.0f, 50.0f}}, TextAlignment::MiddleLeft);
    ASSERT_EQ(run.bakedHeight, 24);
    ASSERT_EQ(run.glyphs.size(), 2u);
    const GlyphSheet& sheet = face->Sheet(run.bakedHeight);
    ASSERT_GT(sheet.side, 0);
    ASSERT_EQ(sheet.coverage.size(),
              static_cast<std::size_t>(sheet.side) * static_cast<std::size_t>(sheet.side));
    // An upright bar covers more than a dot; each covers one texel a pixel of its rectangle.
    const long bar = CoverageUnder(run.glyphs[0], sheet);
    const long dot = CoverageUnder(run.glyphs[1], sheet);
    EXPECT_GT(dot, 0);
    EXPECT_GT(bar, dot);
    const GlyphQuad& glyph = run.glyphs[0];
    EXPECT_FLOAT_EQ((glyph.uvBottomRight.x - glyph.uvTopLeft.x) * static_cast<float>(sheet.side),
                    glyph.rect.max.x - glyph.rect.min.x);
    EXPECT_EQ(&face->Sheet(24), &sheet) << "a height is baked once";
}

TEST(FontFace, AFileThatCannotBeReadIsRefusedWithItsName) {
    std::string error;
    EXPECT_EQ(FontFace::Load("/nonexistent/font.ttf", error), nullptr);
    EXPECT_THAT(error, ::testing::HasSubstr("/nonexistent/font.ttf"));
}

}  // namespace
}  // namespace frontend
