// The bare-GL baseline of the renderer benchmarks: a headless view and one textured program with
// premultiplied blending, the least GL that draws what the renderer draws.
#pragma once

#include <GLES2/gl2.h>

namespace tovo::bench {

// Opens the headless 640x1136 view and gives it to the director at that design size; false (with a line
// on stderr naming `figure`) when there is no GL context.
bool openHeadlessBenchView(const char* figure);

// Compiles and links the textured program (attribute 0 a_position, 1 a_texCoord) with the 640x1136
// projection and texture unit 0, and leaves it in use.
GLuint createBareTexturedProgram();

// Binds `program`, `buffer` of interleaved x, y, u, v floats to attributes 0 and 1, `texture`, and
// premultiplied alpha blending.
void bindBareQuads(GLuint program, GLuint buffer, GLuint texture);

}  // namespace tovo::bench
