#include "frontend/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>

#include "frontend/SurfaceFragmentShaders.h"
#include "platform/engine/Engine.h"
#include "platform/io/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderService.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TrailRenderer.h"

namespace frontend {

namespace {

using platform::Color;
using platform::Mat4;
using platform::Vec2;
using platform::Vec3;

// The light is reckoned per vertex: a face of a flat shape has one normal, so its light is the same
// at every pixel, and a round shape is drawn finely enough for its light to change little across a
// triangle. So a pixel only takes the interpolated colour (times its texel, where there is a picture):
// shading pixels is what a phone's GPU, and a software one most of all, spends a frame on.
constexpr const char* SurfaceVertexCommon = R"(layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in mat4 instanceModel;
layout(location = 7) in mat3 instanceNormalMatrix;
layout(location = 10) in vec4 instanceColor;
layout(location = 11) in vec3 instanceEmission;
uniform mat4 uViewProjection;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform int uUnlit;
// The surface's colour times its light here; unlit surfaces are their colour.
vec3 LitColor() {
    if (uUnlit != 0) {
        return instanceColor.rgb;
    }
    vec3 facing = normalize(instanceNormalMatrix * normal);
    float diffuse = max(dot(facing, -uLightDirection), 0.0);
    return instanceColor.rgb * (uAmbient + uLightColor * diffuse);
}
vec3 Emission() {
    return uUnlit != 0 ? vec3(0.0) : instanceEmission;
}
)";

// Surfaces without a picture: the whole colour comes from the vertices.
// Follows SurfaceVertexCommon.
constexpr const char* PlainVertexMain = R"(out vec4 vColor;
void main() {
    vColor = vec4(LitColor() + Emission(), instanceColor.a);
    gl_Position = uViewProjection * (instanceModel * vec4(position, 1.0));
}
)";

// Surfaces with a picture: the picture's texel times the lit colour, plus the emission.
// Follows SurfaceVertexCommon.
constexpr const char* TexturedVertexMain = R"(out vec2 vUv;
out vec3 vLitColor;
flat out float vAlpha;
flat out vec3 vEmission;
void main() {
    vUv = vec2(uv.x, 1.0 - uv.y);
    vLitColor = LitColor();
    vAlpha = instanceColor.a;
    vEmission = Emission();
    gl_Position = uViewProjection * (instanceModel * vec4(position, 1.0));
}
)";

// Where the instance attributes start, and how many vec4-or-smaller columns each takes.
constexpr GLuint ModelAttribute = 3;
constexpr GLuint NormalMatrixAttribute = 7;
constexpr GLuint ColorAttribute = 10;
constexpr GLuint EmissionAttribute = 11;

// Meshes of more vertices than this are drawn as instances, not merged: their cost is their
// triangles, which merging does not lessen, and moving them vertex by vertex would cost the frame.
constexpr std::size_t BatchedVertexLimit = 2048;

constexpr int ParticleTextureSide = 32;
// Room made at the start, so that a fight building up its effects does not grow the lists frame by
// frame: surfaces drawn by one camera, and particles of one effect.
constexpr std::size_t ReservedSurfaces = 1024;
constexpr std::size_t ReservedParticles = 1024;

// The mesh a mesh renderer or a skinned mesh renderer draws; null for other renderers and palettes.
const platform::Mesh* MeshOf(const platform::Renderer& renderer) {
    if (const auto* meshRenderer = dynamic_cast<const platform::MeshRenderer*>(&renderer)) {
        return &meshRenderer->GetMesh();
    }
    // A skinned renderer without a mesh is a body's palette: its limbs draw its slots, it draws nothing.
    if (const auto* skinned = dynamic_cast<const platform::SkinnedMeshRenderer*>(&renderer)) {
        return skinned->GetMesh().Empty() ? nullptr : &skinned->GetMesh();
    }
    return nullptr;
}

Color MaterialColor(const platform::Material* material, std::string_view name, const Color& fallback) {
    return material != nullptr && material->HasProperty(name) ? material->GetColor(name) : fallback;
}

Color Tint(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

GLuint MakeParticleTexture() {
    std::vector<std::uint8_t> pixels;
    const float centre = (ParticleTextureSide - 1) * 0.5f;
    for (int y = 0; y < ParticleTextureSide; ++y) {
        for (int x = 0; x < ParticleTextureSide; ++x) {
            const float distance =
                std::hypot(static_cast<float>(x) - centre, static_cast<float>(y) - centre) / centre;
            const float alpha = std::clamp(1.0f - distance * distance, 0.0f, 1.0f);
            pixels.insert(pixels.end(),
                          {255, 255, 255, static_cast<std::uint8_t>(std::lround(alpha * 255.0f))});
        }
    }
    return MakeTexture(ParticleTextureSide, ParticleTextureSide, pixels.data(), GL_LINEAR);
}

// The planes of a camera's view volume from its view-projection matrix, each (n, d) with
// n · p + d ≥ 0 inside; n is not of unit length, so distances are compared scaled by |n|.
using Frustum = std::array<platform::Vec4, 6>;

Frustum FrustumOf(const Mat4& viewProjection) {
    const Mat4 rows = glm::transpose(viewProjection);
    return {rows[3] + rows[0], rows[3] - rows[0], rows[3] + rows[1],
            rows[3] - rows[1], rows[3] + rows[2], rows[3] - rows[2]};
}

// False only when the sphere lies wholly outside one of the planes: a sphere with a NaN anywhere
// fails no comparison and is drawn, as before culling.
bool MayBeSeen(const Frustum& frustum, Vec3 centre, float radius) {
    for (const platform::Vec4& plane : frustum) {
        const Vec3 normal(plane);
        if (glm::dot(normal, centre) + plane.w < -radius * glm::length(normal)) {
            return false;
        }
    }
    return true;
}

// The longest of the matrix's axes: how much it stretches a sphere at most.
float LargestScale(const Mat4& model) {
    return std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
}

void InstanceAttribute(GLuint index, GLint components, std::size_t offset, GLsizei stride) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(index, 1);
}

}  // namespace

// One camera's view of the world.
struct SceneRenderer::Pass {
    platform::LayerMask mask;
    Mat4 viewProjection;
    Frustum frustum;
    // Pixels a world unit covers at a clip-space w of 1 (the view depth of a perspective camera).
    float pixelsPerUnit;
    Vec3 eye;
    Vec3 right;
    Vec3 up;
};

SceneRenderer::SurfaceProgram::SurfaceProgram(std::string_view name, const char* vertexSource,
                                              const char* fragmentSource)
    : program(name, vertexSource, fragmentSource),
      viewProjection(program.Uniform("uViewProjection")),
      lightDirection(program.Uniform("uLightDirection")),
      lightColor(program.Uniform("uLightColor")),
      ambient(program.Uniform("uAmbient")),
      unlit(program.Uniform("uUnlit")) {}

void SceneRenderer::SurfaceProgram::Begin(GlState& state, const Pass& pass, const Lighting& lighting) const {
    state.UseProgram(program.Id());
    program.Set(viewProjection, pass.viewProjection);
    program.Set(lightDirection, lighting.direction);
    program.Set(lightColor, lighting.color);
    program.Set(ambient, Ambient);
}

SceneRenderer::SceneRenderer(platform::Log& log, GlState& state, TextureCache& textures, SpriteBatch& sprites)
    : _log(log),
      _state(state),
      _textures(textures),
      _sprites(sprites),
      _plain("plain surface", (std::string(SurfaceVertexCommon) + PlainVertexMain).c_str(), PlainSurfaceFragmentSource),
      _textured("textured surface", (std::string(SurfaceVertexCommon) + TexturedVertexMain).c_str(),
                TexturedSurfaceFragmentSource),
      _particleTexture(MakeParticleTexture()) {
    glGenBuffers(1, &_instanceBuffer);
    _surfaces.reserve(ReservedSurfaces);
    _opaque.reserve(ReservedSurfaces);
    _runs.reserve(ReservedSurfaces);
    _texturedRuns.reserve(ReservedSurfaces);
    _instances.reserve(ReservedSurfaces);
    _particles.reserve(ReservedParticles);
}

SceneRenderer::~SceneRenderer() {
    glDeleteBuffers(1, &_instanceBuffer);
    glDeleteTextures(1, &_particleTexture);
}

void SceneRenderer::Gather(platform::Engine& engine) {
    _surfaces.clear();
    _trails.clear();
    _effects.clear();
    _lighting = {};
    _lit = false;
    // Captures one pointer, so that the visitor fits in the function object without a heap block.
    engine.Scenes().ForEachLoadedObject([this](platform::SceneObject& object) { GatherObject(object); });
}

void SceneRenderer::GatherObject(platform::SceneObject& object) {
    if (!object.ActiveInHierarchy()) {
        return;
    }
    for (const auto& component : object.Components()) {
        auto* behaviour = dynamic_cast<platform::Behaviour*>(component.get());
        if (behaviour == nullptr || !behaviour->IsLive()) {
            continue;
        }
        if (const auto* renderer = dynamic_cast<const platform::Renderer*>(behaviour)) {
            if (const platform::Mesh* mesh = MeshOf(*renderer)) {
                const GpuMesh* uploaded = _meshes.Find(*mesh);
                if (uploaded == nullptr && _reported.insert(renderer).second) {
                    _log.Error("frontend: '" + object.Path() +
                               "' has a renderer with no mesh; drawing a placeholder");
                }
                _surfaces.push_back({renderer, mesh, uploaded, object.Layer()});
            } else if (const auto* trail = dynamic_cast<const platform::TrailRenderer*>(renderer)) {
                _trails.push_back(trail);
            }
        } else if (const auto* effect = dynamic_cast<const platform::ParticleEffect*>(behaviour)) {
            _effects.push_back(effect);
        } else if (const auto* light = dynamic_cast<const platform::Light*>(behaviour);
                   light != nullptr && !_lit) {
            const Color& color = light->GetColor();
            _lighting = {light->Direction(), Vec3(color.r, color.g, color.b) * light->Intensity()};
            _lit = true;
        }
    }
}

void SceneRenderer::OrderCameras(const std::vector<platform::Camera*>& cameras) {
    // By ascending depth, cameras of one depth in the order they became live: an insertion sort,
    // stable and without the buffer a library's stable sort may allocate (a scene has few cameras).
    _cameras.clear();
    for (const platform::Camera* camera : cameras) {
        if (!camera->IsLive()) {
            continue;
        }
        _cameras.push_back(camera);
        for (std::size_t i = _cameras.size() - 1; i > 0 && _cameras[i - 1]->Depth() > _cameras[i]->Depth();
             --i) {
            std::swap(_cameras[i - 1], _cameras[i]);
        }
    }
}

void SceneRenderer::Draw(platform::Engine& engine, Vec2 pixelSize) {
    glViewport(0, 0, static_cast<GLsizei>(pixelSize.x), static_cast<GLsizei>(pixelSize.y));
    glClearDepthf(1.0f);
    const auto* service = engine.Service<platform::RenderService>();
    _cameras.clear();
    if (service != nullptr) {
        Gather(engine);
        OrderCameras(service->CamerasAsTheyJoined());
    }
    // Where no camera fills the picture it is black, not what the last frame left. A first camera
    // that clears to its colour fills the whole screen itself, and clearing every pixel twice would
    // only cost time.
    if (_cameras.empty() || _cameras.front()->ClearMode() != platform::CameraClear::SolidColor) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        _state.SetDepthWrite(true);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (const platform::Camera* camera : _cameras) {
        DrawCamera(*camera, pixelSize);
    }
}

void SceneRenderer::DrawCamera(const platform::Camera& camera, Vec2 pixelSize) {
    switch (camera.ClearMode()) {
        case platform::CameraClear::SolidColor: {
            const Color& background = camera.BackgroundColor();
            glClearColor(background.r, background.g, background.b, 1.0f);
            _state.SetDepthWrite(true);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case platform::CameraClear::DepthOnly:
            _state.SetDepthWrite(true);
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case platform::CameraClear::Nothing:
            break;
    }
    const platform::Transform& eye = camera.GetTransform();
    const Mat4 projection = camera.ProjectionMatrix();
    const Mat4 viewProjection = projection * camera.ViewMatrix();
    const Pass pass{camera.CullingMask(),
                    viewProjection,
                    FrustumOf(viewProjection),
                    std::abs(projection[1][1]) * pixelSize.y * 0.5f,
                    eye.Position(),
                    eye.Right(),
                    eye.Up()};
    _state.SetDepthTest(true);
    // Back faces are not drawn: a camera inside a closed mesh (the hero's own head) sees out of it.
    _state.SetFaceCulling(true);

    Queue(pass);
    _textured.Begin(_state, pass, _lighting);
    _plain.Begin(_state, pass, _lighting);
    DrawQueued(pass);
    _state.SetBlending(true);
    _state.SetDepthWrite(false);
    DrawTrails(pass);
    DrawParticles(pass);
    _state.SetDepthWrite(true);
    _state.SetBlending(false);
}

void SceneRenderer::Queue(const Pass& pass) {
    _opaque.clear();
    _blended.clear();
    const GpuMesh* placeholder = _meshes.Find(platform::Mesh::Primitive(platform::MeshShape::Box));
    for (const Surface& surface : _surfaces) {
        if (!pass.mask.Contains(surface.layer)) {
            continue;
        }
        const GpuMesh* bounded = surface.mesh != nullptr ? surface.mesh : placeholder;
        const Mat4 model = surface.renderer->WorldMatrix();
        const Vec3 centre(model * platform::Vec4(bounded->BoundsCentre(), 1.0f));
        const float radius = bounded->BoundsRadius() * LargestScale(model);
        if (!MayBeSeen(pass.frustum, centre, radius)) {
            continue;
        }
        const GpuMesh* mesh = surface.mesh != nullptr
                                  ? _meshes.Find(*surface.source, PixelRadius(pass, centre, radius))
                                  : placeholder;
        Instance instance{model, glm::transpose(glm::inverse(glm::mat3(model))), Color::White(), Vec3(0.0f)};
        const std::size_t order = _opaque.size() + _blended.size();
        if (surface.mesh == nullptr) {
            _opaque.push_back({mesh, _textures.Placeholder(), true, 0.0f, order, instance});
            continue;
        }
        const std::size_t slots = std::max<std::size_t>(surface.renderer->MaterialCount(), 1);
        const float distance = glm::length(surface.renderer->GetTransform().Position() - pass.eye);
        for (std::size_t slot = 0; slot < slots; ++slot) {
            const platform::Material* material = surface.renderer->DrawnMaterial(slot);
            const Color emission = MaterialColor(material, "_Emission", Color::Black());
            instance.color = MaterialColor(material, "_Color", Color::White());
            instance.emission = Vec3(emission.r, emission.g, emission.b);
            const GLuint texture = _textures.Find(material != nullptr ? material->Texture() : nullptr);
            auto& queue = instance.color.a < 1.0f ? _blended : _opaque;
            queue.push_back({mesh, texture, false, distance, order + slot, instance});
        }
    }
    // Opaque: grouped into runs of one mesh, texture and lighting, near to far within a run (the
    // scene's order between equals), so that the depth test spares the shading of what is hidden.
    std::sort(_opaque.begin(), _opaque.end(), [](const Queued& a, const Queued& b) {
        if (a.mesh != b.mesh) {
            return std::less<const GpuMesh*>()(a.mesh, b.mesh);
        }
        if (a.texture != b.texture) {
            return a.texture < b.texture;
        }
        if (a.unlit != b.unlit) {
            return a.unlit < b.unlit;
        }
        if (a.distance != b.distance) {
            return a.distance < b.distance;
        }
        return a.order < b.order;
    });
    // Blended: far to near, the scene's order between equals.
    std::sort(_blended.begin(), _blended.end(), [](const Queued& a, const Queued& b) {
        return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
    });
    // The runs drawn nearest first.
    _runs.clear();
    for (std::size_t first = 0; first < _opaque.size();) {
        std::size_t end = first + 1;
        while (end < _opaque.size() && _opaque[end].mesh == _opaque[first].mesh &&
               _opaque[end].texture == _opaque[first].texture && _opaque[end].unlit == _opaque[first].unlit) {
            ++end;
        }
        _runs.push_back({first, end - first, _opaque[first].distance});
        first = end;
    }
    std::sort(_runs.begin(), _runs.end(), [](const Run& a, const Run& b) {
        return a.nearest != b.nearest ? a.nearest < b.nearest : a.first < b.first;
    });
    _instances.clear();
    for (const Queued& queued : _opaque) {
        _instances.push_back(queued.instance);
    }
    for (const Queued& queued : _blended) {
        _instances.push_back(queued.instance);
    }
}

float SceneRenderer::PixelRadius(const Pass& pass, Vec3 centre, float radius) {
    const float w = (pass.viewProjection * platform::Vec4(centre, 1.0f)).w;
    // A sphere reaching the eye's plane has no one size on the screen: NaN, drawn at full detail.
    if (!(w > radius)) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    return radius * pass.pixelsPerUnit / w;
}

void SceneRenderer::DrawQueued(const Pass& pass) {
    if (_instances.empty()) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_instances.size() * sizeof(Instance)),
                 _instances.data(), GL_STREAM_DRAW);
    _state.SetBlending(false);
    _state.SetDepthWrite(true);
    _plainBatch.Clear();
    for (const Run& run : _runs) {
        if (Batched(_opaque[run.first]) && Plain(_opaque[run.first])) {
            for (std::size_t i = run.first; i < run.first + run.count; ++i) {
                AddToBatch(_plainBatch, _opaque[i]);
            }
        }
    }
    _plainBatch.Draw(_state, pass.viewProjection);
    DrawTexturedBatches(pass);
    for (const Run& run : _runs) {
        if (!Batched(_opaque[run.first])) {
            DrawInstances(_opaque[run.first], run.first, run.count);
        }
    }
    _state.SetBlending(true);
    _state.SetDepthWrite(false);
    // Blended surfaces keep their order: a row of batched ones is drawn before the next that is not.
    _plainBatch.Clear();
    for (std::size_t i = 0; i < _blended.size(); ++i) {
        if (Batched(_blended[i]) && Plain(_blended[i])) {
            AddToBatch(_plainBatch, _blended[i]);
            continue;
        }
        _plainBatch.Draw(_state, pass.viewProjection);
        _plainBatch.Clear();
        DrawInstances(_blended[i], _opaque.size() + i, 1);
    }
    _plainBatch.Draw(_state, pass.viewProjection);
}

void SceneRenderer::DrawTexturedBatches(const Pass& pass) {
    _texturedRuns.clear();
    for (std::size_t i = 0; i < _runs.size(); ++i) {
        const Queued& first = _opaque[_runs[i].first];
        if (Batched(first) && !Plain(first)) {
            _texturedRuns.push_back(i);
        }
    }
    // By picture, nearest run first within one.
    std::sort(_texturedRuns.begin(), _texturedRuns.end(), [this](std::size_t a, std::size_t b) {
        const GLuint left = _opaque[_runs[a].first].texture;
        const GLuint right = _opaque[_runs[b].first].texture;
        return left != right ? left < right : a < b;
    });
    for (std::size_t from = 0; from < _texturedRuns.size();) {
        const GLuint texture = _opaque[_runs[_texturedRuns[from]].first].texture;
        _texturedBatch.Clear();
        std::size_t to = from;
        for (; to < _texturedRuns.size() && _opaque[_runs[_texturedRuns[to]].first].texture == texture; ++to) {
            const Run& run = _runs[_texturedRuns[to]];
            for (std::size_t i = run.first; i < run.first + run.count; ++i) {
                AddToBatch(_texturedBatch, _opaque[i]);
            }
        }
        _state.BindTexture(texture);
        _texturedBatch.Draw(_state, pass.viewProjection);
        from = to;
    }
}

bool SceneRenderer::Batched(const Queued& queued) const {
    return queued.mesh->Data().vertices.size() <= BatchedVertexLimit;
}

bool SceneRenderer::Plain(const Queued& queued) const {
    return queued.texture == _textures.White();
}

void SceneRenderer::AddToBatch(SurfaceBatch& batch, const Queued& queued) {
    batch.Add({&queued.mesh->Data(), &queued.instance.model, &queued.instance.normalMatrix, queued.instance.color,
               queued.instance.emission, queued.unlit},
              {_lighting.direction, _lighting.color, Ambient});
}

void SceneRenderer::DrawInstances(const Queued& batch, std::size_t first, std::size_t count) {
    _state.BindVertexArray(batch.mesh->VertexArray());
    // The batch's upload may have bound its own buffer since.
    glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    _state.BindTexture(batch.texture);
    // Uniforms belong to the program bound when they are set.
    const SurfaceProgram& program = batch.texture == _textures.White() ? _plain : _textured;
    _state.UseProgram(program.program.Id());
    program.program.Set(program.unlit, batch.unlit ? 1 : 0);
    // The instance attributes point at this run's part of the instance buffer (ES 3.0 has no base
    // instance to offset them by).
    const std::size_t base = first * sizeof(Instance);
    constexpr auto stride = static_cast<GLsizei>(sizeof(Instance));
    for (GLuint column = 0; column < 4; ++column) {
        InstanceAttribute(ModelAttribute + column, 4,
                          base + offsetof(Instance, model) + column * sizeof(platform::Vec4), stride);
    }
    for (GLuint column = 0; column < 3; ++column) {
        InstanceAttribute(NormalMatrixAttribute + column, 3,
                          base + offsetof(Instance, normalMatrix) + column * sizeof(Vec3), stride);
    }
    InstanceAttribute(ColorAttribute, 4, base + offsetof(Instance, color), stride);
    InstanceAttribute(EmissionAttribute, 3, base + offsetof(Instance, emission), stride);
    _state.DrawIndexedTrianglesInstanced(batch.mesh->IndexCount(), static_cast<GLsizei>(count));
}

void SceneRenderer::DrawTrails(const Pass& pass) {
    _sprites.Begin(pass.viewProjection);
    for (const platform::TrailRenderer* trail : _trails) {
        if (!pass.mask.Contains(trail->Object().Layer())) {
            continue;
        }
        _trailPoints.clear();
        for (const platform::TrailPoint& point : trail->Points()) {
            _trailPoints.push_back(point.position);
        }
        const Vec3 head = trail->GetTransform().Position();
        if (_trailPoints.empty() || glm::length(_trailPoints.back() - head) > 0.0f) {
            _trailPoints.push_back(head);
        }
        const Color color =
            Tint(trail->GetColor(), MaterialColor(trail->DrawnMaterial(0), "_Color", Color::White()));
        const float halfWidth = trail->Width() * 0.5f;
        const std::vector<Vec3>& points = _trailPoints;
        // Each point's sideways offset: across the ribbon's direction there and facing the camera.
        _trailSides.assign(points.size(), Vec3(0.0f));
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Vec3 along = points[std::min(i + 1, points.size() - 1)] - points[i > 0 ? i - 1 : 0];
            const Vec3 across = glm::cross(along, pass.eye - points[i]);
            const float length = glm::length(across);
            _trailSides[i] = length > 0.0f ? across / length * halfWidth : Vec3(0.0f);
        }
        const std::vector<Vec3>& sides = _trailSides;
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            _sprites.Quad(_textures.White(), {SpriteVertex{points[i] - sides[i], {0.0f, 0.0f}, color},
                                              SpriteVertex{points[i + 1] - sides[i + 1], {0.0f, 0.0f}, color},
                                              SpriteVertex{points[i + 1] + sides[i + 1], {0.0f, 0.0f}, color},
                                              SpriteVertex{points[i] + sides[i], {0.0f, 0.0f}, color}});
        }
    }
    _sprites.End();
}

void SceneRenderer::DrawParticles(const Pass& pass) {
    _sprites.Begin(pass.viewProjection);
    for (const platform::ParticleEffect* effect : _effects) {
        if (!pass.mask.Contains(effect->Object().Layer())) {
            continue;
        }
        _particles.resize(static_cast<std::size_t>(effect->ParticleCount()));
        const int count = effect->GetParticles(_particles);
        for (int i = 0; i < count; ++i) {
            const platform::Particle& particle = _particles[static_cast<std::size_t>(i)];
            const Vec3 right = pass.right * (particle.size * 0.5f);
            const Vec3 up = pass.up * (particle.size * 0.5f);
            const Vec3& centre = particle.position;
            _sprites.Quad(_particleTexture,
                          {SpriteVertex{centre - right - up, {0.0f, 1.0f}, particle.color},
                           SpriteVertex{centre + right - up, {1.0f, 1.0f}, particle.color},
                           SpriteVertex{centre + right + up, {1.0f, 0.0f}, particle.color},
                           SpriteVertex{centre - right + up, {0.0f, 0.0f}, particle.color}});
        }
    }
    _sprites.End();
}

}  // namespace frontend
