#include "frontend/VignetteRenderer.h"

#include <algorithm>
#include <numbers>

#include "platform/engine/Engine.h"
#include "platform/render/PostProcessVolume.h"

namespace frontend {

namespace {

// The ring of the screen the vignette can change, made from the vertex index alone. In clip space
// the weight's r (0 at the centre, 1 at the corners) is the distance from the centre over sqrt(2),
// so where r < 1 - strength the weight is 0 and blending would leave the pixel as it was: the ring
// leaves out a polygon inscribed in that circle (radius uInner in clip space), which spares the
// blending of the middle of the screen. Its outer polygon circumscribes the circle through the
// screen's corners, so it covers the rest of the screen. Segments wind counter-clockwise.
constexpr const char* VertexSource = R"(uniform float uInner;
const int Segments = 32;
const bool OnOuter[6] = bool[6](false, true, true, false, true, false);
const int Step[6] = int[6](0, 0, 1, 0, 1, 1);
void main() {
    int corner = gl_VertexID % 6;
    float angle = float(gl_VertexID / 6 + Step[corner]) * (6.28318531 / float(Segments));
    float outer = 1.41421356 / cos(3.14159265 / float(Segments));
    float radius = OnOuter[corner] ? outer : uInner;
    gl_Position = vec4(radius * cos(angle), radius * sin(angle), 0.0, 1.0);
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
// As the vertex shader's Segments: two triangles each.
constexpr GLsizei RingVertices = 32 * 6;
// The corners' distance from the centre in clip space, where r = 1.
constexpr float CornerDistance = std::numbers::sqrt2_v<float>;

}  // namespace

VignetteRenderer::VignetteRenderer(GlState& state)
    : _state(state),
      _program("vignette", VertexSource, FragmentSource),
      _screen(_program.Uniform("uScreen")),
      _color(_program.Uniform("uColor")),
      _strength(_program.Uniform("uStrength")),
      _smoothness(_program.Uniform("uSmoothness")),
      _inner(_program.Uniform("uInner")) {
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
        const float strength = std::clamp(volume->VignetteStrength(), 0.0f, 1.0f);
        _program.Set(_strength, strength);
        _program.Set(_smoothness, std::max(volume->VignetteSmoothness(), MinSmoothness));
        _program.Set(_inner, (1.0f - strength) * CornerDistance);
        _state.DrawTriangles(RingVertices);
    }
    _state.SetBlending(false);
}

}  // namespace frontend
