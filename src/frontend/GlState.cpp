/*
 * Remembers the last value sent to GL for each binding and switch, and skips a request that
 * repeats it. Each frame starts by forgetting these values, so the first request of a kind gets
 * through whatever GL holds. The draw calls use what is bound at that moment and add to the same
 * statistics.
 */
#include "frontend/GlState.h"

namespace frontend {

void GlState::BeginFrame() {
    _program = Unknown;
    _texture = Unknown;
    _vertexArray = Unknown;
    _blending = Switch::Unknown;
    _depthTest = Switch::Unknown;
    _faceCulling = Switch::Unknown;
    _depthWrite = Switch::Unknown;
    _statistics = {};
    // Sent every frame without a check and left out of the counts; no setter here changes them, so
    // once a frame is enough.
    glActiveTexture(GL_TEXTURE0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Fronts wind counter-clockwise in GL's frame (the view matrix mirrors the world's z).
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDepthFunc(GL_LEQUAL);
}

void GlState::UseProgram(GLuint program) {
    if (program != _program) {
        glUseProgram(program);
        _program = program;
        ++_statistics.stateChanges;
    }
}

void GlState::BindTexture(GLuint texture) {
    if (texture != _texture) {
        glBindTexture(GL_TEXTURE_2D, texture);
        _texture = texture;
        ++_statistics.stateChanges;
    }
}

void GlState::BindVertexArray(GLuint vertexArray) {
    if (vertexArray != _vertexArray) {
        glBindVertexArray(vertexArray);
        _vertexArray = vertexArray;
        ++_statistics.stateChanges;
    }
}

void GlState::Set(Switch& current, bool on, GLenum capability) {
    const Switch wanted = on ? Switch::On : Switch::Off;
    if (wanted == current) {
        return;
    }
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
    current = wanted;
    ++_statistics.stateChanges;
}

void GlState::SetBlending(bool on) {
    Set(_blending, on, GL_BLEND);
}

void GlState::SetDepthTest(bool on) {
    Set(_depthTest, on, GL_DEPTH_TEST);
}

void GlState::SetFaceCulling(bool on) {
    Set(_faceCulling, on, GL_CULL_FACE);
}

// Kept apart from Set because the depth mask is a flag with its own call, not a capability to
// enable.
void GlState::SetDepthWrite(bool on) {
    const Switch wanted = on ? Switch::On : Switch::Off;
    if (wanted != _depthWrite) {
        glDepthMask(on ? GL_TRUE : GL_FALSE);
        _depthWrite = wanted;
        ++_statistics.stateChanges;
    }
}

void GlState::DrawTriangles(GLsizei vertexCount) {
    glDrawArrays(GL_TRIANGLES, 0, vertexCount);
    ++_statistics.drawCalls;
    _statistics.triangles += vertexCount / 3;
}

void GlState::DrawIndexedTriangles(GLsizei indexCount) {
    // The null is an offset of zero into the index buffer held by the bound vertex array, so that
    // array must be bound first.
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    ++_statistics.drawCalls;
    _statistics.triangles += indexCount / 3;
}

void GlState::DrawIndexedTrianglesInstanced(GLsizei indexCount, GLsizei instanceCount) {
    glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr, instanceCount);
    ++_statistics.drawCalls;
    // Widened before the multiplication so that it is not done in int: 36 indices and 1000
    // instances add 12 * 1000 = 12000 triangles.
    _statistics.triangles += static_cast<long long>(indexCount / 3) * instanceCount;
}

}  // namespace frontend
