#pragma once

#include <memory>

#include "frontend/FontAtlas.h"
#include "frontend/SpriteBatch.h"
#include "frontend/TextureCache.h"

namespace platform {
class Engine;
class Log;
}  // namespace platform

namespace frontend {

// Draws the UI service's draw list over the whole screen, bottom first: images as their picture
// (or a plain rectangle) stretched over their rectangle and tinted by their colour, labels as text
// `font size × canvas scale` pixels high in their colour and alignment.
class UiRenderer {
public:
    // `font`: null when the font could not be loaded; labels then draw nothing.
    UiRenderer(TextureCache& textures, SpriteBatch& sprites, std::unique_ptr<FontAtlas> font);

    void Draw(platform::Engine& engine, platform::Vec2 pixelSize);

private:
    TextureCache& _textures;
    SpriteBatch& _sprites;
    std::unique_ptr<FontAtlas> _font;
};

}  // namespace frontend
