/*
 * Moves and lights meshes on the CPU, merging them into one vertex list and one index list that a
 * single indexed draw consumes. Add transforms each vertex to world space, computes its light and
 * shifts the mesh's indices; Draw uploads both lists and leaves them filled. A new scene therefore
 * starts with Clear, then the Add calls, then Draw. The kind chosen at construction fixes the
 * shaders, the vertex attributes in use and where emission is added.
 */
#include "frontend/SurfaceBatch.h"

#include <algorithm>
#include <cstddef>

#include "frontend/SurfaceFragmentShaders.h"

namespace frontend {

namespace {

constexpr const char* PlainVertexSource = R"(layout(location = 0) in vec3 position;
layout(location = 2) in vec4 color;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
    vColor = color;
    gl_Position = uViewProjection * vec4(position, 1.0);
}
)";

// Alpha and emission are flat, so each triangle takes them from one of its vertices. Add gives all
// vertices of a surface the same values, so it does not matter which one.
constexpr const char* TexturedVertexSource = R"(layout(location = 0) in vec3 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
layout(location = 3) in vec3 emission;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec3 vLitColor;
flat out float vAlpha;
flat out vec3 vEmission;
void main() {
    vUv = uv;
    vLitColor = color.rgb;
    vAlpha = color.a;
    vEmission = emission;
    gl_Position = uViewProjection * vec4(position, 1.0);
}
)";

void Attribute(GLuint index, GLint components, std::size_t offset, GLsizei stride) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
}

// Room made at the start for a fight's worth of triangles, so that it does not grow frame by frame.
constexpr std::size_t ReservedVertices = 16384;
constexpr std::size_t ReservedIndices = 49152;

// The surface's colour times its light at a vertex; an unlit surface is its colour.
platform::Vec3 LitColor(const SurfaceBatch::Surface& surface, const SurfaceBatch::Light& light,
                        platform::Vec3 normal) {
    const platform::Vec3 color(surface.color.r, surface.color.g, surface.color.b);
    if (surface.unlit) {
        return color;
    }
    // The matrix may change the normal's length, so it is normalized again before the dot product.
    // Unlit surfaces return earlier and never read normalMatrix.
    const platform::Vec3 facing = glm::normalize(*surface.normalMatrix * normal);
    // Light travels towards the surface, hence the minus; the clamp keeps faces turned away at
    // ambient light. With direction (0, -1, 0) and a normal of (0, 1, 0), diffuse is 1, so colour
    // 0.5, ambient 0.2 and light 0.6 give 0.5 * (0.2 + 0.6) = 0.4.
    const float diffuse = std::max(glm::dot(facing, -light.direction), 0.0f);
    return color * (light.ambient + light.color * diffuse);
}

}  // namespace

SurfaceBatch::SurfaceBatch(Kind kind)
    : _kind(kind),
      _program(kind == Kind::Plain ? "batched plain surface" : "batched textured surface",
               kind == Kind::Plain ? PlainVertexSource : TexturedVertexSource,
               kind == Kind::Plain ? PlainSurfaceFragmentSource : TexturedSurfaceFragmentSource),
      _viewProjection(_program.Uniform("uViewProjection")) {
    GLint bound = 0;
    // Remembers the caller's vertex array, so that building a batch does not disturb it.
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    glGenVertexArrays(1, &_vertexArray);
    glGenBuffers(1, &_vertexBuffer);
    glGenBuffers(1, &_indexBuffer);
    glBindVertexArray(_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    // The vertex array records this binding, which is why Draw can upload indices without binding
    // the buffer again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    constexpr auto stride = static_cast<GLsizei>(sizeof(Vertex));
    Attribute(0, 3, offsetof(Vertex, position), stride);
    Attribute(2, 4, offsetof(Vertex, color), stride);
    // The plain vertex shader has no inputs at locations 1 and 3, so these stay disabled for it.
    if (kind == Kind::Textured) {
        Attribute(1, 2, offsetof(Vertex, uv), stride);
        Attribute(3, 3, offsetof(Vertex, emission), stride);
    }
    glBindVertexArray(static_cast<GLuint>(bound));
    _vertices.reserve(ReservedVertices);
    _indices.reserve(ReservedIndices);
}

SurfaceBatch::~SurfaceBatch() {
    glDeleteBuffers(1, &_indexBuffer);
    glDeleteBuffers(1, &_vertexBuffer);
    glDeleteVertexArrays(1, &_vertexArray);
}

void SurfaceBatch::Clear() {
    _vertices.clear();
    _indices.clear();
}

void SurfaceBatch::Add(const Surface& surface, const Light& light) {
    // Taken before any vertex is pushed: if 4 vertices are already stored, the mesh's index 2
    // becomes 6.
    const auto base = static_cast<std::uint32_t>(_vertices.size());
    const platform::Mat4& model = *surface.model;
    // The surface program adds no emission to an unlit surface.
    const platform::Vec3 emission = surface.unlit ? platform::Vec3(0.0f) : surface.emission;
    const bool plain = _kind == Kind::Plain;
    for (const MeshVertex& vertex : surface.mesh->vertices) {
        // A plain surface can take its emission into the vertex colour. A textured one keeps it
        // apart, since the shader multiplies the colour by the texel and would darken the glow
        // with it.
        const platform::Vec3 lit = LitColor(surface, light, vertex.normal) + (plain ? emission : platform::Vec3(0.0f));
        _vertices.push_back({platform::Vec3(model * platform::Vec4(vertex.position, 1.0f)),
                             platform::Vec2(vertex.uv.x, 1.0f - vertex.uv.y),
                             platform::Color{lit.x, lit.y, lit.z, surface.color.a}, plain ? platform::Vec3(0.0f) : emission});
    }
    for (const std::uint32_t index : surface.mesh->indices) {
        _indices.push_back(base + index);
    }
}

void SurfaceBatch::Draw(GlState& state, const platform::Mat4& viewProjection) {
    if (_indices.empty()) {
        return;
    }
    state.UseProgram(_program.Id());
    _program.Set(_viewProjection, viewProjection);
    state.BindVertexArray(_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(Vertex)), _vertices.data(),
                 GL_STREAM_DRAW);
    // This goes to the index buffer of the bound vertex array, so it must follow BindVertexArray.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(_indices.size() * sizeof(std::uint32_t)),
                 _indices.data(), GL_STREAM_DRAW);
    state.DrawIndexedTriangles(static_cast<GLsizei>(_indices.size()));
}

}  // namespace frontend
