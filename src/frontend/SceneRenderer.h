#pragma once

#include <set>
#include <string_view>
#include <vector>

#include "frontend/Gl.h"
#include "frontend/GlState.h"
#include "frontend/MeshCache.h"
#include "frontend/ShaderProgram.h"
#include "frontend/SpriteBatch.h"
#include "frontend/SurfaceBatch.h"
#include "frontend/TextureCache.h"
#include "platform/fx/ParticleEffect.h"

namespace platform {
class Camera;
class Engine;
class Light;
class Renderer;
class SceneObject;
class TrailRenderer;
}  // namespace platform

namespace frontend {

// Draws the 3D world: every live camera in depth order, each clearing as authored and drawing the
// live renderers, trails and particle effects on the layers of its culling mask.
//
// Surfaces: the material's "_Color" (white when it has none) times its texture, lit by the first
// live directional light (Lambert diffuse, reckoned at the vertices) over a constant ambient, plus
// "_Emission". Each material slot of a renderer is drawn over the whole mesh in slot order; a
// renderer with no slot draws in plain white. Surfaces with "_Color" alpha below 1 are blended after
// the opaque ones, far to near. Trails are ribbons facing the camera, particles camera-facing quads
// of their size and colour.
// A renderer with a material source draws that source's chosen slot. A mesh renderer with no mesh
// draws a placeholder box and logs one error; a skinned mesh renderer with none is a body's palette
// and draws nothing.
//
// Cost: a surface whose bounding sphere lies wholly outside a camera's view is not drawn by it; a
// round shape is drawn in as few steps around as keep its outline within half a pixel of the curve.
// Small surfaces are merged into streams of world-space triangles lit at the vertices: the opaque
// ones without a picture, nearly all of them, in one call nearest first; the opaque ones with a
// picture in one call for each picture; the blended ones without a picture in their order (one call
// for each unbroken row of them). A software GL draws each instance of an instanced call as a call
// of its own, so this is what keeps a frame of many small surfaces cheap. The other opaque surfaces
// of one mesh, texture and lighting are one instanced draw call, nearest first; each other blended
// one is a draw of its own, in its order. A surface without a picture is drawn by a
// program whose pixels take the colour lit at the vertices and sample nothing. The lists are kept
// between frames, so that a frame allocates nothing once they have grown to the scene's size.
class SceneRenderer {
public:
    SceneRenderer(platform::Log& log, GlState& state, TextureCache& textures, SpriteBatch& sprites);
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
        const platform::Mesh* source;
        const GpuMesh* mesh;  // at full detail; null: the renderer's mesh is missing
        int layer;
    };
    struct Lighting {
        platform::Vec3 direction{0.0f, -1.0f, 0.0f};  // the way the light travels
        platform::Vec3 color{0.0f};                   // × intensity; black without a light
    };
    // What the surface program reads of one drawn surface, per instance: attributes 3–6 the model
    // matrix, 7–9 the normal matrix, 10 the colour, 11 the emission.
    struct Instance {
        platform::Mat4 model{1.0f};
        glm::mat3 normalMatrix{1.0f};
        platform::Color color;
        platform::Vec3 emission{0.0f};
    };
    // One mesh drawn with one material slot, waiting to be ordered into draw calls.
    struct Queued {
        const GpuMesh* mesh;
        GLuint texture;
        bool unlit;
        float distance;     // from the eye, for the blended
        std::size_t order;  // in the scene's order, for ties
        Instance instance;
    };
    // Opaque surfaces drawn in one call: `count` of them from `first` in the queue.
    struct Run {
        std::size_t first;
        std::size_t count;
        float nearest;  // the distance of the nearest, from the eye
    };
    struct Pass;
    // A program that draws surfaces, and where its uniforms are.
    struct SurfaceProgram {
        SurfaceProgram(std::string_view name, const char* vertexSource, const char* fragmentSource);
        // Binds the program and sets what is the same for every surface of the pass.
        void Begin(GlState& state, const Pass& pass, const Lighting& lighting) const;

        ShaderProgram program;
        GLint viewProjection;
        GLint lightDirection;
        GLint lightColor;
        GLint ambient;
        GLint unlit;
    };

    void Gather(platform::Engine& engine);
    void GatherObject(platform::SceneObject& object);
    void OrderCameras(const std::vector<platform::Camera*>& cameras);
    void DrawCamera(const platform::Camera& camera, platform::Vec2 pixelSize);
    void Queue(const Pass& pass);
    // How many pixels the sphere's radius covers on the screen; NaN when that has no one answer.
    static float PixelRadius(const Pass& pass, platform::Vec3 centre, float radius);
    void DrawQueued(const Pass& pass);
    // Whether the queued surface is drawn merged into a batch rather than as an instance.
    bool Batched(const Queued& queued) const;
    bool Plain(const Queued& queued) const;
    void AddToBatch(SurfaceBatch& batch, const Queued& queued);
    // The batched opaque surfaces with a picture: one draw for each picture.
    void DrawTexturedBatches(const Pass& pass);
    // Draws `count` instances from `first` in the instance buffer with the mesh's triangles.
    void DrawInstances(const Queued& batch, std::size_t first, std::size_t count);
    void DrawTrails(const Pass& pass);
    void DrawParticles(const Pass& pass);

    platform::Log& _log;
    GlState& _state;
    TextureCache& _textures;
    SpriteBatch& _sprites;
    MeshCache _meshes;
    SurfaceProgram _plain;     // surfaces without a picture
    SurfaceProgram _textured;  // surfaces with one, and the placeholder
    SurfaceBatch _plainBatch{SurfaceBatch::Kind::Plain};        // surfaces without a picture
    SurfaceBatch _texturedBatch{SurfaceBatch::Kind::Textured};  // surfaces of one picture
    GLuint _instanceBuffer = 0;
    GLuint _particleTexture = 0;  // a soft round dot

    // Kept between frames (cleared, never shrunk).
    std::vector<Surface> _surfaces;
    std::vector<const platform::TrailRenderer*> _trails;
    std::vector<const platform::ParticleEffect*> _effects;
    std::vector<const platform::Camera*> _cameras;
    Lighting _lighting;
    bool _lit = false;
    std::vector<Queued> _opaque;
    std::vector<Queued> _blended;
    std::vector<Run> _runs;
    std::vector<std::size_t> _texturedRuns;  // in _runs, batched with a picture, by picture
    std::vector<Instance> _instances;
    std::vector<platform::Vec3> _trailPoints;
    std::vector<platform::Vec3> _trailSides;
    std::vector<platform::Particle> _particles;

    std::set<const platform::Renderer*> _reported;  // renderers already logged as missing their mesh
};

}  // namespace frontend
