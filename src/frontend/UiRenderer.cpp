#include "frontend/UiRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiService.h"

namespace frontend {

UiRenderer::UiRenderer(TextureCache& textures, SpriteBatch& sprites, std::unique_ptr<FontAtlas> font)
    : _textures(textures), _sprites(sprites), _font(std::move(font)) {}

void UiRenderer::Draw(platform::Engine& engine, platform::Vec2 pixelSize) {
    const auto* service = engine.Service<platform::UiService>();
    if (service == nullptr) {
        return;
    }
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    _sprites.Begin(glm::ortho(0.0f, pixelSize.x, 0.0f, pixelSize.y));
    for (const platform::UiElement& element : service->DrawList()) {
        if (element.image != nullptr) {
            _sprites.Quad(_textures.Find(element.image->GetPicture()),
                          RectangleCorners(element.screenRect.min, element.screenRect.max, {0.0f, 0.0f},
                                           {1.0f, 1.0f}, element.image->GetColor()));
        } else if (element.label != nullptr && _font != nullptr) {
            const platform::TextLabel& label = *element.label;
            const TextLayout layout =
                _font->Arrange(label.Text(), label.FontSize() * element.canvas->ScaleFactor(),
                               element.screenRect, label.Alignment());
            for (const GlyphQuad& glyph : layout.glyphs) {
                _sprites.Quad(layout.texture,
                              RectangleCorners(glyph.rect.min, glyph.rect.max, glyph.uvTopLeft,
                                               glyph.uvBottomRight, label.GetColor()));
            }
        }
    }
    _sprites.End();
    glDepthMask(GL_TRUE);
}

}  // namespace frontend
