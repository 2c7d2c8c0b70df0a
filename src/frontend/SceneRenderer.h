#pragma once

#include <set>
#include <vector>

#include "frontend/Gl.h"
#include "frontend/MeshCache.h"
#include "frontend/ShaderProgram.h"
#include "frontend/SpriteBatch.h"
#include "frontend/TextureCache.h"
#include "platform/fx/ParticleEffect.h"

namespace platform {
class Camera;
class Engine;
class Light;
class Renderer;
class TrailRenderer;
}  // namespace platform

namespace frontend {

// Draws the 3D world: every live camera in depth order, each clearing as authored and drawing the
// live renderers, trails and particle effects on the layers of its culling mask.
//
// Surfaces: the material's "_Color" (white when it has none) times its texture, lit by the first
// live directional light (Lambert diffuse) over a constant ambient, plus "_Emission". Each material
// slot of a renderer is drawn over the whole mesh in slot order; a renderer with no slot draws in
// plain white. Surfaces with "_Color" alpha below 1 are blended after the opaque ones, far to near.
// Trails are ribbons facing the camera, particles camera-facing quads of their size and colour.
// A renderer with a material source draws that source's chosen slot. A mesh renderer with no mesh
// draws a placeholder box and logs one error; a skinned mesh renderer with none is a body's palette
// and draws nothing.
class SceneRenderer {
public:
    SceneRenderer(platform::Log& log, TextureCache& textures, SpriteBatch& sprites);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws into the bound framebuffer, `pixelSize` large.
    void Draw(platform::Engine& engine, platform::Vec2 pixelSize);

    // The ambient light every surface receives, as a fraction of its colour.
    static constexpr float Ambient = 0.3f;

private:
    struct Surface {
        const platform::Renderer* renderer;
        const GpuMesh* mesh;  // null: the renderer's mesh is missing
        int layer;
    };
    struct Lighting {
        platform::Vec3 direction{0.0f, -1.0f, 0.0f};  // the way the light travels
        platform::Vec3 color{0.0f};                   // × intensity; black without a light
    };
    struct Gathered {
        std::vector<Surface> surfaces;
        std::vector<const platform::TrailRenderer*> trails;
        std::vector<const platform::ParticleEffect*> effects;
        Lighting lighting;
    };
    struct Pass;

    Gathered Gather(platform::Engine& engine);
    void DrawCamera(const platform::Camera& camera, const Gathered& scene);
    void DrawSurface(const Surface& surface, std::size_t slot);
    void DrawTrails(const Pass& pass, const Gathered& scene);
    void DrawParticles(const Pass& pass, const Gathered& scene);

    platform::Log& _log;
    TextureCache& _textures;
    SpriteBatch& _sprites;
    MeshCache _meshes;
    ShaderProgram _program;
    GLint _model;
    GLint _viewProjection;
    GLint _normalMatrix;
    GLint _color;
    GLint _emission;
    GLint _lightDirection;
    GLint _lightColor;
    GLint _ambient;
    GLint _unlit;
    GLuint _particleTexture = 0;                    // a soft round dot
    std::vector<platform::Particle> _particles;     // reused between frames
    std::set<const platform::Renderer*> _reported;  // renderers already logged as missing their mesh
};

}  // namespace frontend
