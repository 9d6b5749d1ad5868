// Shader compilation and linking with the compiler's log on failure.
#include "engine/render/ShaderProgram.h"

#include "engine/base/Log.h"

#include <GLES2/gl2.h>

#include <vector>

namespace eng {

namespace {

// GL keeps separate queries for programs and shaders, hence the flag. The reported length includes
// the terminating null, so a length of 1 or less means there is no message.
std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    if (length <= 1) return {};
    std::vector<char> text(static_cast<size_t>(length));
    if (isProgram) {
        glGetProgramInfoLog(object, length, nullptr, text.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, text.data());
    }
    return std::string(text.data());
}

// Returns 0 after logging a failure, with the shader object already deleted; otherwise the caller
// owns the returned shader and has to delete it.
GLuint compile(GLenum type, const char* source, const std::string& label) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        engineLog("ShaderProgram: %s %s shader does not compile: %s", label.c_str(),
                  type == GL_VERTEX_SHADER ? "vertex" : "fragment", infoLog(shader, false).c_str());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// Calls GL while a program is held, so the context must still be current here unless abandon() has
// zeroed the name.
ShaderProgram::~ShaderProgram() {
    destroy();
}

// Zeroing the name makes a repeated call harmless. build() starts with this call, so a failed
// build leaves the object without a program rather than with the previous one.
void ShaderProgram::destroy() {
    if (m_program != 0) glDeleteProgram(m_program);
    m_program = 0;
}

bool ShaderProgram::build(const char* vertexSource, const char* fragmentSource, const std::string& label) {
    destroy();
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, label);
    // Both stages are compiled before either result is checked, so one build reports the errors of
    // both.
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, label);
    if (vs == 0 || fs == 0) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute locations take effect at link time, so they have to be bound before glLinkProgram.
    glBindAttribLocation(program, kAttribPosition, "a_position");
    glBindAttribLocation(program, kAttribTexCoord, "a_texCoord");
    glBindAttribLocation(program, kAttribColor, "a_color");
    glLinkProgram(program);
    // Attached shaders are only marked for deletion and live as long as the program needs them,
    // which covers the failed link below too.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        engineLog("ShaderProgram: %s does not link: %s", label.c_str(), infoLog(program, true).c_str());
        glDeleteProgram(program);
        return false;
    }
    m_program = program;
    return true;
}

// Answers -1 without a program, the value GL also gives for a name that is not an active uniform;
// glUniform calls ignore that location.
int ShaderProgram::uniformLocation(const char* name) const {
    return m_program ? glGetUniformLocation(m_program, name) : -1;
}

}  // namespace eng
