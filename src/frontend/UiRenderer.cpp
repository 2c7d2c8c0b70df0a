/*
 * Draws the UI's elements over the frame as quads, images and text alike, in the order the service
 * lists them. Draw fetches the list, skips what is fully transparent and passes the rest to the
 * sprite batch. Text goes through Layout, which keeps each label's arranged glyphs between frames
 * and arranges them again only when an input changes. The frame counter ties the two together:
 * Layout stamps what it uses, and ForgetUndrawn drops entries without the current stamp.
 */
#include "frontend/UiRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"

namespace frontend {

UiRenderer::UiRenderer(GlState& state, TextureCache& textures, SpriteBatch& sprites,
                       std::unique_ptr<FontAtlas> font)
    : _state(state), _textures(textures), _sprites(sprites), _font(std::move(font)) {}

void UiRenderer::Draw(platform::Engine& engine, platform::Vec2 pixelSize) {
    const auto* service = engine.Service<platform::UiService>();
    if (service == nullptr) {
        return;
    }
    // Counted up before any Layout call, because Layout reads a stamp of 0 as a label not laid out
    // yet.
    ++_frame;
    service->DrawList(_elements);
    _state.SetDepthTest(false);
    _state.SetDepthWrite(false);
    // Maps pixels to clip space with y upwards: at 800x600, (0, 0) is the bottom-left corner and
    // (400, 300) the centre.
    _sprites.Begin(glm::ortho(0.0f, pixelSize.x, 0.0f, pixelSize.y));
    for (const platform::UiElement& element : _elements) {
        if (Invisible(element)) {
            continue;
        }
        // An element with both an image and a label draws only its image; without a font, labels
        // are skipped.
        if (element.image != nullptr) {
            _sprites.Quad(_textures.Find(element.image->GetPicture()),
                          RectangleCorners(element.screenRect.min, element.screenRect.max, {0.0f, 0.0f},
                                           {1.0f, 1.0f}, element.image->GetColor()));
        } else if (element.label != nullptr && _font != nullptr) {
            const TextLayout& layout = Layout(element);
            for (const GlyphQuad& glyph : layout.glyphs) {
                _sprites.Quad(layout.texture,
                              RectangleCorners(glyph.rect.min, glyph.rect.max, glyph.uvTopLeft,
                                               glyph.uvBottomRight, element.label->GetColor()));
            }
        }
    }
    // Sends the last quads while depth writing is still off.
    _sprites.End();
    _state.SetDepthWrite(true);
    ForgetUndrawn();
}

// Needs an element with an image or a label, as one of them is dereferenced. The negated test also
// counts a NaN alpha as invisible.
bool UiRenderer::Invisible(const platform::UiElement& element) {
    const platform::Color& color =
        element.image != nullptr ? element.image->GetColor() : element.label->GetColor();
    return !(color.a > 0.0f);
}

const TextLayout& UiRenderer::Layout(const platform::UiElement& element) {
    const platform::TextLabel& label = *element.label;
    // Font size 16 on a canvas scaled by 1.5 gives 24 pixels, so a change of scale also causes a
    // new layout.
    const float pixelHeight = label.FontSize() * element.canvas->ScaleFactor();
    Arranged& arranged = _arranged[&label];
    // Must be read before the stamp below overwrites it.
    const bool laidOut = arranged.drawnInFrame != 0;
    arranged.drawnInFrame = _frame;
    const bool unchanged = laidOut && arranged.text == label.Text() && arranged.pixelHeight == pixelHeight &&
                           arranged.rect == element.screenRect && arranged.alignment == label.Alignment();
    if (!unchanged) {
        arranged.text = label.Text();
        arranged.pixelHeight = pixelHeight;
        arranged.rect = element.screenRect;
        arranged.alignment = label.Alignment();
        arranged.layout = _font->Arrange(label.Text(), pixelHeight, element.screenRect, label.Alignment());
    }
    return arranged.layout;
}

void UiRenderer::ForgetUndrawn() {
    // A label that was hidden or absent this frame loses its layout and is arranged afresh when it
    // returns.
    std::erase_if(_arranged, [this](const auto& entry) { return entry.second.drawnInFrame != _frame; });
}

}  // namespace frontend
