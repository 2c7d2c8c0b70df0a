#pragma once

#include <array>
#include <optional>
#include <vector>

#include "frontend/Gl.h"
#include "frontend/GlState.h"
#include "frontend/SpriteBatch.h"
#include "frontend/TextureCache.h"
#include "platform/math/Math.h"

namespace platform {
class Engine;
}

namespace frontend {

// Draws the render service's debug shapes over the picture as the main camera sees them, on top of
// everything (an overlay hides nothing it shows behind a wall). Lines are `LineWidth` screen pixels
// wide over a darker backing, with round joins; dots are discs of their own size in pixels with a
// dark rim, so that both read over any colour of the world. Everything is drawn as textured quads in
// screen pixels: no wide GL lines, which are not portable.
class DebugShapeRenderer {
public:
    static constexpr float LineWidth = 3.0f;     // pixels
    static constexpr float BackingWidth = 6.0f;  // pixels

    DebugShapeRenderer(GlState& state, TextureCache& textures, SpriteBatch& sprites);
    ~DebugShapeRenderer();
    DebugShapeRenderer(const DebugShapeRenderer&) = delete;
    DebugShapeRenderer& operator=(const DebugShapeRenderer&) = delete;

    // Draws into the bound framebuffer, `pixelSize` large; nothing without a main camera.
    void Draw(platform::Engine& engine, platform::Vec2 pixelSize);

private:
    struct Projection {
        platform::Mat4 viewProjection;
        platform::Vec2 pixelSize;
    };

    void DrawStrip(const Projection& projection, const std::vector<platform::Vec3>& points,
                   const platform::Color& color, float width);
    // The segment in screen pixels, cut where it passes behind the camera's near plane; none when it
    // is wholly behind.
    static std::optional<std::array<platform::Vec2, 2>> Segment(const Projection& projection,
                                                                platform::Vec3 from, platform::Vec3 to);
    static std::optional<platform::Vec2> PointOnScreen(const Projection& projection, platform::Vec3 world);
    void Line(platform::Vec2 from, platform::Vec2 to, const platform::Color& color, float width);
    void Disc(GLuint texture, platform::Vec2 centre, float size, const platform::Color& color);

    GlState& _state;
    TextureCache& _textures;
    SpriteBatch& _sprites;
    GLuint _disc = 0;    // a white disc, anti-aliased
    GLuint _rimmed = 0;  // a white disc inside a dark rim
};

}  // namespace frontend
