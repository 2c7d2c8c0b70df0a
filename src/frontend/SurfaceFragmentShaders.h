#pragma once

namespace frontend {

// The fragment stages every surface program shares, instanced or merged: the light is reckoned at
// the vertices, so a pixel only takes the interpolated colour (times its texel, where there is a
// picture), and a surface looks the same whichever way it is drawn.

// Surfaces without a picture: the whole colour comes from the vertices.
inline constexpr const char* PlainSurfaceFragmentSource = R"(in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// Surfaces with a picture: the picture's texel times the lit colour, plus the emission.
inline constexpr const char* TexturedSurfaceFragmentSource = R"(in vec2 vUv;
in vec3 vLitColor;
flat in float vAlpha;
flat in vec3 vEmission;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 texel = texture(uTexture, vUv);
    fragColor = vec4(texel.rgb * vLitColor + vEmission, texel.a * vAlpha);
}
)";

}  // namespace frontend
