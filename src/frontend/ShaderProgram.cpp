/*
 * Turns a vertex and a fragment source into one linked GL program and uploads uniform values. The
 * constructor compiles both stages, links them and then lets go of the shader objects, so an
 * object that was constructed holds a linked program. The Set overloads write to whichever program
 * is in use, not to _program, so the caller must make this one current first.
 */
#include "frontend/ShaderProgram.h"

#include <array>
#include <stdexcept>

#include <glm/gtc/type_ptr.hpp>

namespace frontend {

namespace {

// The shaders are written once, in the GLSL common to 3.30 core and ES 3.00, without a version
// line; this first line makes them one or the other. ES fragment shaders have no default float
// precision: high precision keeps depth-dependent lighting and UV maths as on the desktop.
#ifdef __EMSCRIPTEN__
constexpr const char* VersionLine = "#version 300 es\nprecision highp float;\n";
#else
constexpr const char* VersionLine = "#version 330 core\n";
#endif

// GL reports a length of 0 when there is no log. The string then holds a single zero byte, and the
// 0 passed on as the buffer size makes GL write nothing.
std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    return log;
}

GLuint Compile(std::string_view name, GLenum stage, const char* source) {
    const GLuint shader = glCreateShader(stage);
    // GL joins the strings in order, which puts the version line first, as GLSL requires. The null
    // lengths below tell GL that each string ends at its zero byte.
    const std::array<const char*, 2> sources{VersionLine, source};
    glShaderSource(shader, static_cast<GLsizei>(sources.size()), sources.data(), nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        const std::string log = ShaderLog(shader);
        glDeleteShader(shader);
        throw std::runtime_error("the " + std::string(name) + " shader does not compile: " + log);
    }
    return shader;
}

}  // namespace

ShaderProgram::ShaderProgram(std::string_view name, const char* vertexSource, const char* fragmentSource) {
    const GLuint vertex = Compile(name, GL_VERTEX_SHADER, vertexSource);
    const GLuint fragment = Compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    _program = glCreateProgram();
    glAttachShader(_program, vertex);
    glAttachShader(_program, fragment);
    glLinkProgram(_program);
    // Deleting an attached shader only marks it: GL frees it once the program that holds it is
    // gone.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(_program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(_program, length, nullptr, log.data());
        // A destructor does not run when its constructor throws, so the program is freed here.
        glDeleteProgram(_program);
        throw std::runtime_error("the " + std::string(name) + " program does not link: " + log);
    }
}

ShaderProgram::~ShaderProgram() {
    glDeleteProgram(_program);
}

// glm stores matrices column by column, as GL expects, hence no transpose. GL ignores a location
// of -1, which Uniform returns for a name the linked program does not use.
void ShaderProgram::Set(GLint location, const platform::Mat4& value) const {
    glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(value));
}

void ShaderProgram::Set(GLint location, const glm::mat3& value) const {
    glUniformMatrix3fv(location, 1, GL_FALSE, glm::value_ptr(value));
}

void ShaderProgram::Set(GLint location, platform::Vec2 value) const {
    glUniform2f(location, value.x, value.y);
}

void ShaderProgram::Set(GLint location, platform::Vec3 value) const {
    glUniform3f(location, value.x, value.y, value.z);
}

void ShaderProgram::Set(GLint location, const platform::Color& value) const {
    glUniform4f(location, value.r, value.g, value.b, value.a);
}

void ShaderProgram::Set(GLint location, float value) const {
    glUniform1f(location, value);
}

void ShaderProgram::Set(GLint location, int value) const {
    glUniform1i(location, value);
}

}  // namespace frontend
