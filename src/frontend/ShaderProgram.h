#pragma once

#include <string>
#include <string_view>

#include "frontend/Gl.h"
#include "platform/math/Color.h"
#include "platform/math/Math.h"

namespace frontend {

// A linked GLSL program: 3.30 core on the desktop, ES 3.00 in the browser, from one source
// without a version line. The sources are the program's own, so a compile or link failure is a
// fault of this program: it is thrown as std::runtime_error with GL's log.
class ShaderProgram {
public:
    ShaderProgram(std::string_view name, const char* vertexSource, const char* fragmentSource);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    GLuint Id() const { return _program; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(_program, name); }

    void Set(GLint location, const platform::Mat4& value) const;
    void Set(GLint location, const glm::mat3& value) const;
    void Set(GLint location, platform::Vec2 value) const;
    void Set(GLint location, platform::Vec3 value) const;
    void Set(GLint location, const platform::Color& value) const;
    void Set(GLint location, float value) const;
    void Set(GLint location, int value) const;

private:
    GLuint _program = 0;
};

}  // namespace frontend
