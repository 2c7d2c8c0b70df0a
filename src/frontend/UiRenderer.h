#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/FontAtlas.h"
#include "frontend/GlState.h"
#include "frontend/SpriteBatch.h"
#include "frontend/TextureCache.h"
#include "platform/ui/UiService.h"

namespace platform {
class Engine;
class Log;
class TextLabel;
}  // namespace platform

namespace frontend {

// Draws the UI service's draw list over the whole screen, bottom first: images as their picture
// (or a plain rectangle) stretched over their rectangle and tinted by their colour, labels as text
// `font size × canvas scale` pixels high in their colour and alignment. Elements whose colour is
// wholly transparent are skipped.
//
// A label's glyphs are laid out again only when its text, height, rectangle or alignment changed;
// the draw list and the layouts are kept between frames, so that a frame of an unchanged UI
// allocates nothing.
class UiRenderer {
public:
    // `font`: null when the font could not be loaded; labels then draw nothing.
    UiRenderer(GlState& state, TextureCache& textures, SpriteBatch& sprites, std::unique_ptr<FontAtlas> font);

    void Draw(platform::Engine& engine, platform::Vec2 pixelSize);

private:
    // A label's glyphs as last laid out, and what they were laid out from.
    struct Arranged {
        std::string text;
        float pixelHeight = 0.0f;
        platform::Rect rect;
        platform::TextAlignment alignment{};
        TextLayout layout;
        std::uint64_t drawnInFrame = 0;  // 0: not laid out yet
    };

    // A fully transparent element (a backdrop faded out) would cost the whole of its blending and
    // show nothing.
    static bool Invisible(const platform::UiElement& element);
    const TextLayout& Layout(const platform::UiElement& element);
    // Forgets the layouts of labels not drawn this frame (gone, hidden or emptied).
    void ForgetUndrawn();

    GlState& _state;
    TextureCache& _textures;
    SpriteBatch& _sprites;
    std::unique_ptr<FontAtlas> _font;
    std::vector<platform::UiElement> _elements;
    std::map<const platform::TextLabel*, Arranged> _arranged;
    std::uint64_t _frame = 0;
};

}  // namespace frontend
