#pragma once

#include <vector>

#include "frontend/Gl.h"
#include "frontend/GlState.h"
#include "frontend/ShaderProgram.h"

namespace platform {
class Engine;
class PostProcessVolume;
class SceneObject;
}  // namespace platform

namespace frontend {

// Lays the vignette of every live post-processing volume over the whole picture: toward the
// vignette colour by a weight that is 0 inside and grows toward the corners. With strength
// s = blend weight × intensity, the darkening begins at the fraction 1 − s of the way from the
// centre to a corner and softens over the smoothness; at s = 0 nothing changes. Each volume is one
// draw of the ring where its weight can be above 0, so the pixels inside 1 − s, which it would
// leave as they are, cost no blending (on a software GPU a full-screen blend costs as much as a
// tenth of a fight's frame); the list of volumes keeps its size between frames.
class VignetteRenderer {
public:
    explicit VignetteRenderer(GlState& state);
    ~VignetteRenderer();
    VignetteRenderer(const VignetteRenderer&) = delete;
    VignetteRenderer& operator=(const VignetteRenderer&) = delete;

    void Draw(platform::Engine& engine, platform::Vec2 pixelSize);

private:
    void GatherObject(const platform::SceneObject& object);

    GlState& _state;
    ShaderProgram _program;
    GLint _screen;
    GLint _color;
    GLint _strength;
    GLint _smoothness;
    GLint _inner;
    GLuint _vertexArray = 0;
    std::vector<const platform::PostProcessVolume*> _volumes;
};

}  // namespace frontend
