// The floor of the launch figure: SDL2 and GL ES 2 built as the game's are, a canvas at the device's
// pixel ratio, one textured frame, then a console line. Nothing of the game.
#include <GLES2/gl2.h>
#include <SDL.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <stdint.h>

// Assigned in main before the loop is registered, because drawOnce swaps this window from the loop
// callback.
static SDL_Window* g_window;

static GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, NULL);
    glCompileShader(shader);
    return shader;
}

static void drawOnce(void) {
    static const char* vertex =
        "attribute vec2 p; varying vec2 uv; void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }";
    static const char* fragment =
        "precision mediump float; varying vec2 uv; uniform sampler2D t; void main() { gl_FragColor = texture2D(t, uv); }";
    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertex));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragment));
    // The binding has to precede the link to take effect; it puts p at index 0, which the two
    // vertex-attribute calls below rely on.
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    glUseProgram(program);

    static uint32_t pixels[256 * 256];
    // The bytes in memory are red = row, green = column, blue 0, alpha 255: i = 515 is row 2,
    // column 3 and gives 0xff000302.
    for (int i = 0; i < 256 * 256; ++i) pixels[i] = 0xff000000u | (uint32_t)((i & 255) << 8) | (uint32_t)(i >> 8);
    GLuint texture;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter needs mipmaps; with only level 0 uploaded the texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);

    static const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    GLuint buffer;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SDL_GL_SwapWindow(g_window);
}

static void frame(void) {
    drawOnce();
    // Leaves the loop after this one call, so set-up and drawing run once and one line is logged.
    emscripten_cancel_main_loop();
    EM_ASM({ console.log('floor.first_frame ' + performance.now()); });
}

int main(void) {
    double width = 0, height = 0;
    emscripten_get_element_css_size("#canvas", &width, &height);
    SDL_Init(SDL_INIT_VIDEO);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    g_window = SDL_CreateWindow("floor", 0, 0, (int)width, (int)height, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GL_CreateContext(g_window);
    // A rate of 0 paces frame by the browser's animation frames, and the last 0 lets main return
    // instead of simulating an endless loop.
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
