// The bare-GL baseline shared by the renderer benchmarks.
#include "support/BareGL.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/window/SDLGLView.h"

namespace tovo::bench {
namespace {

// The attribute and uniform names here have to match the strings that createBareTexturedProgram
// binds and looks up. Positions arrive in design units, and u_projection maps the 640x1136 area to
// clip space.
const char* kVertex = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying vec2 v_texCoord;
void main() { gl_Position = u_projection * vec4(a_position, 0.0, 1.0); v_texCoord = a_texCoord; }
)";
const char* kFragment = R"(
precision mediump float;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() { gl_FragColor = texture2D(u_texture, v_texCoord); }
)";

GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

}  // namespace

bool openHeadlessBenchView(const char* figure) {
    ::setenv("LP_NUM_THREADS", "2", 0);
    // llvmpipe reads LP_NUM_THREADS when it starts, so the variable is set before this call makes
    // the GL context. The last argument 0 of setenv keeps a value the caller has already exported.
    eng::SDLGLView* view = eng::SDLGLView::createHeadless("bench", eng::Size(640.f, 1136.f));
    if (view == nullptr) {
        std::fprintf(stderr, "%s: no GL context\n", figure);
        return false;
    }
    view->setDesignResolutionSize(640.f, 1136.f, eng::ResolutionPolicy::FIXED_WIDTH);
    eng::Director::getInstance()->setOpenGLView(view);
    return true;
}

GLuint createBareTexturedProgram() {
    const GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, kFragment));
    // Attribute locations take effect at the next link, so both are bound before glLinkProgram.
    // bindBareQuads relies on 0 and 1.
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texCoord");
    glLinkProgram(program);
    // glUniform calls write to the program in use, so this comes before them.
    glUseProgram(program);
    const eng::Mat4 projection = eng::Mat4::ortho(0.f, 640.f, 0.f, 1136.f);
    glUniformMatrix4fv(glGetUniformLocation(program, "u_projection"), 1, GL_FALSE, projection.m);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    return program;
}

void bindBareQuads(GLuint program, GLuint buffer, GLuint texture) {
    glUseProgram(program);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // A vertex is four floats, so the stride is 16 bytes, with x, y at byte 0 and u, v at byte 8.
    // Both offsets refer to the buffer bound above.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_BLEND);
    // The source colour is already multiplied by its alpha, hence GL_ONE: a texel (0.5, 0.5, 0.5,
    // 0.5) over white gives 0.5 + 0.5 * 1 = 1.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

}  // namespace tovo::bench
