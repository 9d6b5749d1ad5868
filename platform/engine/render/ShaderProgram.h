// A linked GLSL ES program with its attribute bindings and uniform locations. Main thread, GL context
// current.
#pragma once

#include <cstdint>
#include <string>

namespace eng {

class ShaderProgram {
public:
    // Fixed attribute slots every program of the renderer binds.
    static constexpr uint32_t kAttribPosition = 0;
    static constexpr uint32_t kAttribTexCoord = 1;
    static constexpr uint32_t kAttribColor = 2;

    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links; false with one log line holding the compiler's message on failure.
    bool build(const char* vertexSource, const char* fragmentSource, const std::string& label);
    // Forgets the GL name without deleting it (its context is gone).
    void abandon() { m_program = 0; }
    void destroy();

    uint32_t getName() const { return m_program; }
    int uniformLocation(const char* name) const;

private:
    uint32_t m_program = 0;
};

}  // namespace eng
