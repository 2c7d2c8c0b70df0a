#pragma once

#include <cstdint>
#include <vector>

#include "frontend/GlState.h"
#include "frontend/MeshData.h"
#include "frontend/ShaderProgram.h"
#include "platform/math/Math.h"

namespace frontend {

// Surfaces gathered into one stream of world-space triangles, their light already reckoned at each
// vertex, and drawn in one call in the order they were added: surfaces without a picture, or
// (`Textured`) surfaces of one picture, bound by the caller.
//
// Why: a software GL (the browser's SwiftShader above all) draws every instance of an instanced
// call as a draw of its own, so a frame's cost follows the number of surfaces, not their
// triangles; one call of the same triangles costs a fraction. The light is the surface program's
// own (Lambert diffuse at the vertices over a constant ambient, plus the emission; an unlit
// surface is its colour; with a picture, its texel times the light plus the emission), so the
// picture does not change.
class SurfaceBatch {
public:
    // How a surface is lit: `direction` the way the light travels, `color` × intensity.
    struct Light {
        platform::Vec3 direction{0.0f, -1.0f, 0.0f};
        platform::Vec3 color{0.0f};
        float ambient = 0.0f;
    };
    // One surface: its mesh and what the surface program would read of it.
    struct Surface {
        const MeshData* mesh;
        const platform::Mat4* model;
        const glm::mat3* normalMatrix;
        platform::Color color;
        platform::Vec3 emission{0.0f};
        bool unlit = false;
    };

    enum class Kind { Plain, Textured };

    explicit SurfaceBatch(Kind kind);
    ~SurfaceBatch();
    SurfaceBatch(const SurfaceBatch&) = delete;
    SurfaceBatch& operator=(const SurfaceBatch&) = delete;

    // Forgets what was added; the lists keep their room, so a frame allocates nothing once they
    // have grown to the scene's size.
    void Clear();
    void Add(const Surface& surface, const Light& light);
    bool Empty() const { return _indices.empty(); }
    // Uploads and draws what was added, with the depth, blending and culling state as set.
    void Draw(GlState& state, const platform::Mat4& viewProjection);

private:
    // A corner as the batch program takes it: world position, texture coordinates (v down, as the
    // picture is stored), lit colour with the surface's alpha, and the emission (for a plain
    // surface already in the colour).
    struct Vertex {
        platform::Vec3 position;
        platform::Vec2 uv;
        platform::Color color;
        platform::Vec3 emission;
    };

    Kind _kind;
    ShaderProgram _program;
    GLint _viewProjection;
    GLuint _vertexArray = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    std::vector<Vertex> _vertices;
    std::vector<std::uint32_t> _indices;
};

}  // namespace frontend
