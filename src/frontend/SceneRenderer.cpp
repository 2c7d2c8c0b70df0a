#include "frontend/SceneRenderer.h"

#include <algorithm>
#include <cmath>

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

constexpr const char* VertexSource = R"(layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vNormal = uNormalMatrix * normal;
    vUv = vec2(uv.x, 1.0 - uv.y);
    gl_Position = uViewProjection * (uModel * vec4(position, 1.0));
}
)";

constexpr const char* FragmentSource = R"(in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform int uUnlit;
out vec4 fragColor;
void main() {
    vec4 albedo = texture(uTexture, vUv) * uColor;
    if (uUnlit != 0) {
        fragColor = albedo;
        return;
    }
    vec3 normal = normalize(vNormal);
    float diffuse = max(dot(normal, -uLightDirection), 0.0);
    fragColor = vec4(albedo.rgb * (uAmbient + uLightColor * diffuse) + uEmission, albedo.a);
}
)";

constexpr int ParticleTextureSide = 32;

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

}  // namespace

// One camera's view of the world.
struct SceneRenderer::Pass {
    platform::LayerMask mask;
    Mat4 viewProjection;
    Vec3 eye;
    Vec3 right;
    Vec3 up;
};

SceneRenderer::SceneRenderer(platform::Log& log, TextureCache& textures, SpriteBatch& sprites)
    : _log(log),
      _textures(textures),
      _sprites(sprites),
      _program("surface", VertexSource, FragmentSource),
      _model(_program.Uniform("uModel")),
      _viewProjection(_program.Uniform("uViewProjection")),
      _normalMatrix(_program.Uniform("uNormalMatrix")),
      _color(_program.Uniform("uColor")),
      _emission(_program.Uniform("uEmission")),
      _lightDirection(_program.Uniform("uLightDirection")),
      _lightColor(_program.Uniform("uLightColor")),
      _ambient(_program.Uniform("uAmbient")),
      _unlit(_program.Uniform("uUnlit")),
      _particleTexture(MakeParticleTexture()) {}

SceneRenderer::~SceneRenderer() {
    glDeleteTextures(1, &_particleTexture);
}

SceneRenderer::Gathered SceneRenderer::Gather(platform::Engine& engine) {
    Gathered scene;
    bool lit = false;
    engine.Scenes().ForEachLoadedObject([&](platform::SceneObject& object) {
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
                    scene.surfaces.push_back({renderer, uploaded, object.Layer()});
                } else if (const auto* trail = dynamic_cast<const platform::TrailRenderer*>(renderer)) {
                    scene.trails.push_back(trail);
                }
            } else if (const auto* effect = dynamic_cast<const platform::ParticleEffect*>(behaviour)) {
                scene.effects.push_back(effect);
            } else if (const auto* light = dynamic_cast<const platform::Light*>(behaviour);
                       light != nullptr && !lit) {
                const Color& color = light->GetColor();
                scene.lighting = {light->Direction(), Vec3(color.r, color.g, color.b) * light->Intensity()};
                lit = true;
            }
        }
    });
    return scene;
}

void SceneRenderer::Draw(platform::Engine& engine, Vec2 pixelSize) {
    glViewport(0, 0, static_cast<GLsizei>(pixelSize.x), static_cast<GLsizei>(pixelSize.y));
    // Where no camera fills the picture it is black, not what the last frame left.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepthf(1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const auto* service = engine.Service<platform::RenderService>();
    if (service == nullptr) {
        return;
    }
    const Gathered scene = Gather(engine);
    for (const platform::Camera* camera : service->Cameras()) {
        if (camera->IsLive()) {
            DrawCamera(*camera, scene);
        }
    }
}

void SceneRenderer::DrawCamera(const platform::Camera& camera, const Gathered& scene) {
    switch (camera.ClearMode()) {
        case platform::CameraClear::SolidColor: {
            const Color& background = camera.BackgroundColor();
            glClearColor(background.r, background.g, background.b, 1.0f);
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case platform::CameraClear::DepthOnly:
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case platform::CameraClear::Nothing:
            break;
    }
    const platform::Transform& eye = camera.GetTransform();
    const Pass pass{camera.CullingMask(), camera.ProjectionMatrix() * camera.ViewMatrix(), eye.Position(),
                    eye.Right(), eye.Up()};
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Meshes wind clockwise seen from the front in the world's frame; the view matrix mirrors z, so
    // in GL's frame their fronts wind counter-clockwise. Back faces are not drawn: a camera inside a
    // closed mesh (the hero's own head) sees out of it.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);

    _program.Use();
    _program.Set(_viewProjection, pass.viewProjection);
    _program.Set(_lightDirection, scene.lighting.direction);
    _program.Set(_lightColor, scene.lighting.color);
    _program.Set(_ambient, Ambient);
    glActiveTexture(GL_TEXTURE0);

    struct Blended {
        const Surface* surface;
        std::size_t slot;
        float distance;
    };
    std::vector<Blended> blended;
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (const Surface& surface : scene.surfaces) {
        if (!pass.mask.Contains(surface.layer)) {
            continue;
        }
        const std::size_t slots = std::max<std::size_t>(surface.renderer->MaterialCount(), 1);
        for (std::size_t slot = 0; slot < slots; ++slot) {
            const Color color =
                MaterialColor(surface.renderer->DrawnMaterial(slot), "_Color", Color::White());
            if (surface.mesh != nullptr && color.a < 1.0f) {
                const Vec3 centre = surface.renderer->GetTransform().Position();
                blended.push_back({&surface, slot, glm::length(centre - pass.eye)});
            } else {
                DrawSurface(surface, slot);
            }
        }
    }
    std::stable_sort(blended.begin(), blended.end(),
                     [](const Blended& a, const Blended& b) { return a.distance > b.distance; });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Blended& entry : blended) {
        DrawSurface(*entry.surface, entry.slot);
    }
    DrawTrails(pass, scene);
    DrawParticles(pass, scene);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::DrawSurface(const Surface& surface, std::size_t slot) {
    _program.Use();
    const Mat4 model = surface.renderer->WorldMatrix();
    _program.Set(_model, model);
    _program.Set(_normalMatrix, glm::transpose(glm::inverse(glm::mat3(model))));
    const GpuMesh* mesh = surface.mesh;
    if (mesh == nullptr) {
        mesh = _meshes.Find(platform::Mesh::Primitive(platform::MeshShape::Box));
        glBindTexture(GL_TEXTURE_2D, _textures.Placeholder());
        _program.Set(_color, Color::White());
        _program.Set(_unlit, 1);
        mesh->Draw();
        return;
    }
    const platform::Material* material = surface.renderer->DrawnMaterial(slot);
    const Color emission = MaterialColor(material, "_Emission", Color::Black());
    glBindTexture(GL_TEXTURE_2D, _textures.Find(material != nullptr ? material->Texture() : nullptr));
    _program.Set(_color, MaterialColor(material, "_Color", Color::White()));
    _program.Set(_emission, Vec3(emission.r, emission.g, emission.b));
    _program.Set(_unlit, 0);
    mesh->Draw();
}

void SceneRenderer::DrawTrails(const Pass& pass, const Gathered& scene) {
    _sprites.Begin(pass.viewProjection);
    for (const platform::TrailRenderer* trail : scene.trails) {
        if (!pass.mask.Contains(trail->Object().Layer())) {
            continue;
        }
        std::vector<Vec3> points;
        for (const platform::TrailPoint& point : trail->Points()) {
            points.push_back(point.position);
        }
        const Vec3 head = trail->GetTransform().Position();
        if (points.empty() || glm::length(points.back() - head) > 0.0f) {
            points.push_back(head);
        }
        const Color color =
            Tint(trail->GetColor(), MaterialColor(trail->DrawnMaterial(0), "_Color", Color::White()));
        const float halfWidth = trail->Width() * 0.5f;
        // Each point's sideways offset: across the ribbon's direction there and facing the camera.
        std::vector<Vec3> sides(points.size(), Vec3(0.0f));
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Vec3 along = points[std::min(i + 1, points.size() - 1)] - points[i > 0 ? i - 1 : 0];
            const Vec3 across = glm::cross(along, pass.eye - points[i]);
            const float length = glm::length(across);
            sides[i] = length > 0.0f ? across / length * halfWidth : Vec3(0.0f);
        }
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            _sprites.Quad(_textures.White(), {SpriteVertex{points[i] - sides[i], {0.0f, 0.0f}, color},
                                              SpriteVertex{points[i + 1] - sides[i + 1], {0.0f, 0.0f}, color},
                                              SpriteVertex{points[i + 1] + sides[i + 1], {0.0f, 0.0f}, color},
                                              SpriteVertex{points[i] + sides[i], {0.0f, 0.0f}, color}});
        }
    }
    _sprites.End();
}

void SceneRenderer::DrawParticles(const Pass& pass, const Gathered& scene) {
    _sprites.Begin(pass.viewProjection);
    for (const platform::ParticleEffect* effect : scene.effects) {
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
