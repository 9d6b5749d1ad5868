// A 640x1136 frame of 50 alpha-blended 256x256 pictures through the renderer, against the same 50
// quads drawn by a bare GL loop in the same run; both finished with glFinish.
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/GLFrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/window/SDLGLView.h"
#include "support/Figure.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace eng;

namespace {

constexpr int kSprites = 50;
constexpr float kSize = 256.f;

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

Vec2 placeOf(int i) {
    // Spread over the frame, overlapping as a busy scene does.
    return {static_cast<float>((i * 97) % 512), static_cast<float>((i * 181) % 900)};
}

struct BareLoop {
    GLuint program = 0, buffer = 0, texture = 0;

    void init(GLuint pictureTexture) {
        texture = pictureTexture;
        program = glCreateProgram();
        glAttachShader(program, compile(GL_VERTEX_SHADER, kVertex));
        glAttachShader(program, compile(GL_FRAGMENT_SHADER, kFragment));
        glBindAttribLocation(program, 0, "a_position");
        glBindAttribLocation(program, 1, "a_texCoord");
        glLinkProgram(program);
        glUseProgram(program);
        const Mat4 projection = Mat4::ortho(0.f, 640.f, 0.f, 1136.f);
        glUniformMatrix4fv(glGetUniformLocation(program, "u_projection"), 1, GL_FALSE, projection.m);
        glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
        std::vector<float> data;
        for (int i = 0; i < kSprites; ++i) {
            const Vec2 p = placeOf(i);
            const float x0 = p.x, y0 = p.y, x1 = p.x + kSize, y1 = p.y + kSize;
            const float quad[] = {x0, y0, 0, 1, x1, y0, 1, 1, x1, y1, 1, 0,
                                  x0, y0, 0, 1, x1, y1, 1, 0, x0, y1, 0, 0};
            data.insert(data.end(), std::begin(quad), std::end(quad));
        }
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     GL_STATIC_DRAW);
    }

    void frame() const {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, 640, 1136);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glUseProgram(program);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glDisableVertexAttribArray(2);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        for (int i = 0; i < kSprites; ++i) glDrawArrays(GL_TRIANGLES, i * 6, 6);
        glFinish();
    }
};

}  // namespace

int main() {
    ::setenv("LP_NUM_THREADS", "2", 0);
    LogCapture quiet;
    SDLGLView* view = SDLGLView::createHeadless("bench", Size(640.f, 1136.f));
    if (!view) {
        std::fprintf(stderr, "frame-50-sprites: no GL context\n");
        return 1;
    }
    Director* director = Director::getInstance();
    view->setDesignResolutionSize(640.f, 1136.f, ResolutionPolicy::FIXED_WIDTH);
    director->setOpenGLView(view);

    // A soft disc: opaque in the middle, fading to transparent at the rim.
    Image image;
    image.width = image.height = static_cast<int>(kSize);
    image.pixels.resize(static_cast<size_t>(image.width) * image.height * 4);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const float dx = (x - 127.5f) / 128.f, dy = (y - 127.5f) / 128.f;
            const float d = dx * dx + dy * dy;
            uint8_t* p = image.pixel(x, y);
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = 180;
            p[3] = static_cast<uint8_t>(d >= 1.f ? 0.f : (1.f - d) * 255.f);
        }
    }
    Texture2D* texture = Texture2D::createWithImage(image, "bench");
    texture->prepare();
    Scene* scene = Scene::create();
    scene->retain();
    for (int i = 0; i < kSprites; ++i) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        sprite->setAnchorPoint(Vec2::ZERO);
        sprite->setPosition(placeOf(i));
        scene->addChild(sprite);
    }
    GLFrameRenderer* frames = GLFrameRenderer::getInstance();
    auto ourFrame = [&] {
        frames->drawFrame(scene);
        glFinish();
    };
    BareLoop bare;
    bare.init(texture->getName());
    Renderer::getInstance()->invalidateStateCache();

    for (int i = 0; i < 5; ++i) {
        ourFrame();
        bare.frame();
        Renderer::getInstance()->invalidateStateCache();
    }
    std::vector<double> ratios;
    for (int round = 0; round < 25; ++round) {
        const double bareSeconds = tovo::bench::medianSeconds(3, [&] { bare.frame(); });
        Renderer::getInstance()->invalidateStateCache();
        const double ourSeconds = tovo::bench::medianSeconds(3, ourFrame);
        ratios.push_back(ourSeconds / bareSeconds);
    }
    tovo::bench::printFigure("frame-50-sprites", tovo::bench::medianOf(ratios), "x bare GL", "<=", 1.2);
    return 0;
}
