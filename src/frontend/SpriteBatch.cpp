/*
 * Turns quads into triangles and sends them to GL in as few draws as their order allows. Quad
 * appends to a list, and a change of texture flushes that list first, so later quads still land
 * over earlier ones. The transform given to Begin serves each flush until the next Begin. End must
 * come before that next Begin, or the quads still waiting are lost.
 */
#include "frontend/SpriteBatch.h"

#include <cstddef>

namespace frontend {

namespace {

constexpr const char* VertexSource = R"(layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = uv;
    vColor = color;
    gl_Position = uTransform * vec4(position, 1.0);
}
)";

// No code here sets uTexture, so it keeps GLSL's initial value of 0, the first texture unit.
constexpr const char* FragmentSource = R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

// Room made at the start for this many quads, so that the effects of a fight (particles, trails,
// text) do not grow the list frame by frame while they build up.
constexpr std::size_t ReservedQuads = 2048;
constexpr std::size_t VerticesPerQuad = 6;

void Attribute(GLuint index, GLint components, std::size_t offset) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          reinterpret_cast<const void*>(offset));
}

}  // namespace

// Corners run from (min.x, min.y) by way of (max.x, min.y). Positions grow upwards but t grows
// downwards, so the lower corners take uvBottomRight.y: with UVs (0, 0) and (1, 1), the min corner
// gets (0, 1).
std::array<SpriteVertex, 4> RectangleCorners(platform::Vec2 min, platform::Vec2 max, platform::Vec2 uvTopLeft,
                                             platform::Vec2 uvBottomRight, const platform::Color& color) {
    return {SpriteVertex{{min.x, min.y, 0.0f}, {uvTopLeft.x, uvBottomRight.y}, color},
            SpriteVertex{{max.x, min.y, 0.0f}, uvBottomRight, color},
            SpriteVertex{{max.x, max.y, 0.0f}, {uvBottomRight.x, uvTopLeft.y}, color},
            SpriteVertex{{min.x, max.y, 0.0f}, uvTopLeft, color}};
}

SpriteBatch::SpriteBatch(GlState& state)
    : _state(state),
      _program("sprite", VertexSource, FragmentSource),
      _transformLocation(_program.Uniform("uTransform")) {
    GLint bound = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    glGenVertexArrays(1, &_vertexArray);
    glGenBuffers(1, &_vertexBuffer);
    glBindVertexArray(_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    Attribute(0, 3, offsetof(SpriteVertex, position));
    Attribute(1, 2, offsetof(SpriteVertex, uv));
    Attribute(2, 4, offsetof(SpriteVertex, color));
    glBindVertexArray(static_cast<GLuint>(bound));
    _vertices.reserve(ReservedQuads * VerticesPerQuad);
}

SpriteBatch::~SpriteBatch() {
    glDeleteBuffers(1, &_vertexBuffer);
    glDeleteVertexArrays(1, &_vertexArray);
}

void SpriteBatch::Begin(const platform::Mat4& transform) {
    _transform = transform;
    _vertices.clear();
}

void SpriteBatch::Quad(GLuint texture, const std::array<SpriteVertex, 4>& corners) {
    // The waiting quads belong to the old texture, so they are drawn before _texture changes. With
    // an empty list the flush does nothing.
    if (texture != _texture) {
        Flush();
        _texture = texture;
    }
    // Corners 0, 1, 2 and 0, 2, 3 make two triangles that share a diagonal; three quads give 18
    // vertices.
    _vertices.insert(_vertices.end(),
                     {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]});
}

void SpriteBatch::End() {
    Flush();
}

void SpriteBatch::Flush() {
    if (_vertices.empty()) {
        return;
    }
    _state.UseProgram(_program.Id());
    _program.Set(_transformLocation, _transform);
    _state.BindTexture(_texture);
    _state.SetBlending(true);
    _state.BindVertexArray(_vertexArray);
    // The array buffer binding is not part of a vertex array's state, so it is set again before
    // the upload.
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(SpriteVertex)),
                 _vertices.data(), GL_STREAM_DRAW);
    _state.DrawTriangles(static_cast<GLsizei>(_vertices.size()));
    _vertices.clear();
}

}  // namespace frontend
