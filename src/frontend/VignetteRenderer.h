#pragma once

#include "frontend/Gl.h"
#include "frontend/ShaderProgram.h"

namespace platform {
class Engine;
}

namespace frontend {

// Lays the vignette of every live post-processing volume over the whole picture: toward the
// vignette colour by a weight that is 0 inside and grows toward the corners. With strength
// s = blend weight × intensity, the darkening begins at the fraction 1 − s of the way from the
// centre to a corner and softens over the smoothness; at s = 0 nothing changes.
class VignetteRenderer {
public:
    VignetteRenderer();
    ~VignetteRenderer();
    VignetteRenderer(const VignetteRenderer&) = delete;
    VignetteRenderer& operator=(const VignetteRenderer&) = delete;

    void Draw(platform::Engine& engine, platform::Vec2 pixelSize);

private:
    ShaderProgram _program;
    GLint _screen;
    GLint _color;
    GLint _strength;
    GLint _smoothness;
    GLuint _vertexArray = 0;
};

}  // namespace frontend
