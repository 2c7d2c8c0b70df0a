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

VignetteRenderer::VignetteRenderer()
    : _program("vignette", VertexSource, FragmentSource),
      _screen(_program.Uniform("uScreen")),
      _color(_program.Uniform("uColor")),
      _strength(_program.Uniform("uStrength")),
      _smoothness(_program.Uniform("uSmoothness")) {
    glGenVertexArrays(1, &_vertexArray);
}

VignetteRenderer::~VignetteRenderer() {
    glDeleteVertexArrays(1, &_vertexArray);
}

void VignetteRenderer::Draw(platform::Engine& engine, platform::Vec2 pixelSize) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(_vertexArray);
    _program.Use();
    _program.Set(_screen, pixelSize);
    for (const platform::PostProcessVolume* volume : engine.FindComponents<platform::PostProcessVolume>()) {
        if (!volume->IsLive() || volume->VignetteStrength() <= 0.0f) {
            continue;
        }
        _program.Set(_color, volume->VignetteColor());
        _program.Set(_strength, std::clamp(volume->VignetteStrength(), 0.0f, 1.0f));
        _program.Set(_smoothness, std::max(volume->VignetteSmoothness(), MinSmoothness));
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace frontend
