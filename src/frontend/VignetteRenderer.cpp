#include "frontend/VignetteRenderer.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/render/PostProcessVolume.h"

namespace frontend {

namespace {

// One triangle covering the screen, made from the vertex index alone.
constexpr const char* VertexSource = R"(void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// r: 0 at the centre, 1 at the corners.
constexpr const char* FragmentSource = R"(uniform vec2 uScreen;
uniform vec4 uColor;
uniform float uStrength;
uniform float uSmoothness;
out vec4 fragColor;
void main() {
    vec2 fromCentre = gl_FragCoord.xy / uScreen - 0.5;
    float r = length(fromCentre) / length(vec2(0.5));
    float inner = 1.0 - uStrength;
    float amount = uStrength > 0.0 ? smoothstep(inner, inner + uSmoothness, r) : 0.0;
    fragColor = vec4(uColor.rgb, uColor.a * amount);
}
)";

// The softness never vanishes, so that the edge of the darkening is never a hard step.
constexpr float MinSmoothness = 0.01f;

}  // namespace

VignetteRenderer::VignetteRenderer(GlState& state)
    : _state(state),
      _program("vignette", VertexSource, FragmentSource),
      _screen(_program.Uniform("uScreen")),
      _color(_program.Uniform("uColor")),
      _strength(_program.Uniform("uStrength")),
      _smoothness(_program.Uniform("uSmoothness")) {
    glGenVertexArrays(1, &_vertexArray);
}

VignetteRenderer::~VignetteRenderer() {
    glDeleteVertexArrays(1, &_vertexArray);
}

void VignetteRenderer::GatherObject(const platform::SceneObject& object) {
    if (!object.ActiveInHierarchy()) {
        return;
    }
    for (const auto& component : object.Components()) {
        const auto* volume = dynamic_cast<const platform::PostProcessVolume*>(component.get());
        if (volume != nullptr && volume->IsLive() && volume->VignetteStrength() > 0.0f) {
            _volumes.push_back(volume);
        }
    }
}

void VignetteRenderer::Draw(platform::Engine& engine, platform::Vec2 pixelSize) {
    _volumes.clear();
    // Captures one pointer, so that the visitor fits in the function object without a heap block.
    engine.Scenes().ForEachLoadedObject([this](platform::SceneObject& object) { GatherObject(object); });
    if (_volumes.empty()) {
        return;
    }
    _state.SetDepthTest(false);
    _state.SetBlending(true);
    _state.BindVertexArray(_vertexArray);
    _state.UseProgram(_program.Id());
    _program.Set(_screen, pixelSize);
    for (const platform::PostProcessVolume* volume : _volumes) {
        _program.Set(_color, volume->VignetteColor());
        _program.Set(_strength, std::clamp(volume->VignetteStrength(), 0.0f, 1.0f));
        _program.Set(_smoothness, std::max(volume->VignetteSmoothness(), MinSmoothness));
        _state.DrawTriangles(3);
    }
    _state.SetBlending(false);
}

}  // namespace frontend
