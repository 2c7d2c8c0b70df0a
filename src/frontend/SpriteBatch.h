#pragma once

#include <array>
#include <vector>

#include "frontend/Gl.h"
#include "frontend/GlState.h"
#include "frontend/ShaderProgram.h"
#include "platform/math/Color.h"
#include "platform/math/Math.h"

namespace frontend {

// A corner of a textured, tinted quad: its position (screen pixels or world units, as the batch's
// transform takes them), its texture coordinates (t = 0 at the texture's top row) and its colour.
struct SpriteVertex {
    platform::Vec3 position{0.0f};
    platform::Vec2 uv{0.0f};
    platform::Color color;
};

// Gathers quads that share a texture and draws them in one call, in the order given: the picture's
// colour times the vertex colour, blended over what is there by its alpha. The caller sets depth
// testing and writing. The vertex list keeps its size between frames.
class SpriteBatch {
public:
    explicit SpriteBatch(GlState& state);
    ~SpriteBatch();
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    // Starts a run of quads under `transform` (to clip space).
    void Begin(const platform::Mat4& transform);
    // Corners in order around the quad; draws what was gathered first when the texture changes.
    void Quad(GLuint texture, const std::array<SpriteVertex, 4>& corners);
    // Draws what is gathered.
    void End();

private:
    void Flush();

    GlState& _state;
    ShaderProgram _program;
    GLint _transformLocation;
    GLuint _vertexArray = 0;
    GLuint _vertexBuffer = 0;
    GLuint _texture = 0;
    platform::Mat4 _transform{1.0f};
    std::vector<SpriteVertex> _vertices;
};

// The corners of an axis-aligned rectangle in screen pixels with the whole texture stretched on it
// (its top row at the rectangle's top), in one colour.
std::array<SpriteVertex, 4> RectangleCorners(platform::Vec2 min, platform::Vec2 max, platform::Vec2 uvTopLeft,
                                             platform::Vec2 uvBottomRight, const platform::Color& color);

}  // namespace frontend
