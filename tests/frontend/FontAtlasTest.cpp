/*
 * Checks where the font atlas puts glyphs when it arranges a string in a rectangle, and how many
 * it makes. The tests look at the returned layout, not at drawn pixels: most reduce it to one
 * rectangle around the glyphs and compare that with the box or with another layout. Tolerances
 * allow for the space between a glyph's edge and its line or box.
 */
#include "frontend/FontAtlas.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/FrontendFixture.h"

namespace frontend {
namespace {

using platform::Rect;
using platform::TextAlignment;
using platform::Vec2;

// The rectangle around every glyph.
Rect Bounds(const TextLayout& layout) {
    // Starts inside out, so the first glyph replaces both corners. A layout without glyphs returns
    // this inverted rectangle, so callers should pass text that has visible characters.
    Rect bounds{Vec2(1e9f), Vec2(-1e9f)};
    for (const GlyphQuad& glyph : layout.glyphs) {
        bounds.min = glm::min(bounds.min, glyph.rect.min);
        bounds.max = glm::max(bounds.max, glyph.rect.max);
    }
    return bounds;
}

class FontAtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Called for its effect, so that the offscreen window exists before the atlas is loaded.
        frontend_testing::OffscreenWindow();
        std::string error;
        _font = FontAtlas::Load(FontAtlas::DefaultFile(), error);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the font
        // without checking it.
        ASSERT_NE(_font, nullptr) << error;
    }

    std::unique_ptr<FontAtlas> _font;
};

TEST_F(FontAtlasTest, PlacesTextByItsAlignmentInsideTheRectangle) {
    const Rect box{{100.0f, 100.0f}, {500.0f, 400.0f}};
    const float height = 40.0f;
    // The signs follow the axes of the rectangle. The top is max.y, so y grows upwards here.
    struct Case {
        TextAlignment alignment;
        int horizontal;  // −1 hugs the left edge, 0 centred, 1 hugs the right edge
        int vertical;    // 1 hugs the top, 0 centred, −1 hugs the bottom
    };
    const std::vector<Case> cases{{TextAlignment::UpperLeft, -1, 1},   {TextAlignment::UpperCenter, 0, 1},
                                  {TextAlignment::UpperRight, 1, 1},   {TextAlignment::MiddleLeft, -1, 0},
                                  {TextAlignment::MiddleCenter, 0, 0}, {TextAlignment::MiddleRight, 1, 0},
                                  {TextAlignment::LowerLeft, -1, -1},  {TextAlignment::LowerCenter, 0, -1},
                                  {TextAlignment::LowerRight, 1, -1}};
    for (const Case& entry : cases) {
        // Adds the alignment's number to failure messages, since the nine cases share the same
        // checks.
        SCOPED_TRACE(static_cast<int>(entry.alignment));
        // "Hog" has a tall letter and one that reaches below the baseline, so its bounds cover
        // most of the line's height.
        const Rect text = Bounds(_font->Arrange("Hog", height, box, entry.alignment));
        EXPECT_GE(text.min.x, box.min.x - 2.0f);
        EXPECT_LE(text.max.x, box.max.x + 2.0f);
        EXPECT_GE(text.min.y, box.min.y - 1.0f);
        EXPECT_LE(text.max.y, box.max.y + 1.0f);
        // Sideways the text may miss its target by 10, vertically by 40 * 0.35 = 14, because glyph
        // edges do not fill the line. For UpperRight the right edge must be within 10 of 500 and
        // the top within 14 of 400, while the checks above stop them at 502 and 401.
        const float slackX = 10.0f;
        const float slackY = height * 0.35f;
        const float expectedX = entry.horizontal < 0   ? box.min.x
                                : entry.horizontal > 0 ? box.max.x
                                                       : box.Center().x;
        const float actualX = entry.horizontal < 0   ? text.min.x
                              : entry.horizontal > 0 ? text.max.x
                                                     : text.Center().x;
        EXPECT_NEAR(actualX, expectedX, slackX);
        const float expectedY = entry.vertical > 0   ? box.max.y
                                : entry.vertical < 0 ? box.min.y
                                                     : box.Center().y;
        const float actualY = entry.vertical > 0   ? text.max.y
                              : entry.vertical < 0 ? text.min.y
                                                   : text.Center().y;
        EXPECT_NEAR(actualY, expectedY, slackY);
        // At most 42 for a height of 40, so the text stays on a single line at the requested size.
        EXPECT_LE(text.Size().y, height * 1.05f);
    }
}

TEST_F(FontAtlasTest, BreaksLinesAtNewlinesAndScalesWithTheHeight) {
    const Rect box{{0.0f, 0.0f}, {800.0f, 800.0f}};
    const Rect one = Bounds(_font->Arrange("Ab", 30.0f, box, TextAlignment::UpperLeft));
    const Rect two = Bounds(_font->Arrange("Ab\nAb", 30.0f, box, TextAlignment::UpperLeft));
    // With upper alignment the first line stays where it was, and the second is added below it.
    EXPECT_NEAR(two.max.y, one.max.y, 0.5f);
    // A line of height 30 must add more than 25, which leaves room for spacing that differs
    // slightly from the height.
    EXPECT_GT(two.Size().y, one.Size().y + 25.0f);
    // Both lines read "Ab", so the width must not change. A newline that drew a mark or failed to
    // break would make the text wider.
    EXPECT_NEAR(two.Size().x, one.Size().x, 0.5f);
    // Heights past the largest baked size are scaled from it, not clipped to it.
    const Rect big =
        Bounds(_font->Arrange("Ab", 2.0f * FontAtlas::MaxBakedHeight, box, TextAlignment::UpperLeft));
    const Rect baked = Bounds(_font->Arrange("Ab", FontAtlas::MaxBakedHeight, box, TextAlignment::UpperLeft));
    // Doubling the height must double the width; the margin of 4 allows for rounding in the baked
    // glyphs.
    EXPECT_NEAR(big.Size().x, 2.0f * baked.Size().x, 4.0f);
}

TEST_F(FontAtlasTest, DrawsAGlyphForEachVisibleCharacterAndAMarkForUnknownOnes) {
    const Rect box{{0.0f, 0.0f}, {800.0f, 100.0f}};
    // The space moves the next letter along but makes no glyph, so three characters give two.
    EXPECT_EQ(_font->Arrange("a b", 20.0f, box, TextAlignment::MiddleLeft).glyphs.size(), 2u);
    // Six characters stored in ten bytes of UTF-8, since ü and ß take two each and the ellipsis
    // three. A count of 6 shows that text is decoded and not read byte by byte.
    EXPECT_EQ(_font->Arrange("Grüße…", 20.0f, box, TextAlignment::MiddleLeft).glyphs.size(), 6u);
    // A character outside the atlas, and a stray byte that is no UTF-8, each draw one '?'.
    EXPECT_EQ(_font->Arrange("\xE2\x98\x83\xFF", 20.0f, box, TextAlignment::MiddleLeft).glyphs.size(), 2u);
    // Empty text gives an empty layout and no mark.
    EXPECT_TRUE(_font->Arrange("", 20.0f, box, TextAlignment::MiddleLeft).glyphs.empty());
}

}  // namespace
}  // namespace frontend
