#pragma once

#include "frontend/Gl.h"

namespace frontend {

// What one drawn frame cost the GL: draw calls, the triangles they drew, and the state changes
// that reached the driver (program, texture, vertex array and capability switches; a request for
// what is already set is not one).
struct FrameStatistics {
    int drawCalls = 0;
    long long triangles = 0;
    int stateChanges = 0;
};

// The GL state the renderers share, set through here so that a request for what is already set
// never reaches the driver, which on a software GL re-validates its pipeline on every change.
// Texture unit 0 is the only one drawn with; blending is always source-alpha over. Nothing else
// may change these bindings during a frame (an upload restores the bindings it disturbs), and
// `BeginFrame` forgets them, since anything outside the renderer may have changed them between
// frames.
class GlState {
public:
    // Forgets the bindings and counts from zero.
    void BeginFrame();
    const FrameStatistics& Statistics() const { return _statistics; }

    void UseProgram(GLuint program);
    void BindTexture(GLuint texture);
    void BindVertexArray(GLuint vertexArray);
    void SetBlending(bool on);
    void SetDepthTest(bool on);
    void SetDepthWrite(bool on);
    void SetFaceCulling(bool on);

    void DrawTriangles(GLsizei vertexCount);
    void DrawIndexedTriangles(GLsizei indexCount);
    void DrawIndexedTrianglesInstanced(GLsizei indexCount, GLsizei instanceCount);

private:
    // An id GL never hands out, so that the first request after BeginFrame is always made.
    static constexpr GLuint Unknown = ~GLuint{0};
    enum class Switch { Unknown, Off, On };

    void Set(Switch& current, bool on, GLenum capability);

    GLuint _program = Unknown;
    GLuint _texture = Unknown;
    GLuint _vertexArray = Unknown;
    Switch _blending = Switch::Unknown;
    Switch _depthTest = Switch::Unknown;
    Switch _faceCulling = Switch::Unknown;
    Switch _depthWrite = Switch::Unknown;
    FrameStatistics _statistics;
};

}  // namespace frontend
