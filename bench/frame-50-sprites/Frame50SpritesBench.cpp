// A 640x1136 frame of 50 alpha-blended 256x256 pictures through the renderer, against the same 50
// quads drawn by a bare GL loop in the same run; both finished with glFinish.
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/GLFrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/window/SDLGLView.h"
#include "support/BareGL.h"
#include "support/Figure.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace eng;

namespace {

// Draws one layout of overlapping pictures in two ways, as sprites in a scene and as quads in a
// static vertex buffer, with the same texture and positions. Both sides share one GL context, so
// the renderer's cached state is invalidated whenever the bare loop has touched GL. Rounds time
// the two back to back, and the median of their ratios is reported.
constexpr int kSprites = 50;
constexpr float kSize = 256.f;

// Depends on the index alone, so both sides overlap alike: i = 5 gives (485, 5), a quad that runs
// past the right edge.
Vec2 placeOf(int i) {
    // Spread over the frame, overlapping as a busy scene does.
    return {static_cast<float>((i * 97) % 512), static_cast<float>((i * 181) % 900)};
}

// Needs a current GL context; init() must run once before frame(). The texture is borrowed from
// the caller.
struct BareLoop {
    GLuint program = 0, buffer = 0, texture = 0;

    void init(GLuint pictureTexture) {
        texture = pictureTexture;
        program = tovo::bench::createBareTexturedProgram();
        std::vector<float> data;
        for (int i = 0; i < kSprites; ++i) {
            const Vec2 p = placeOf(i);
            const float x0 = p.x, y0 = p.y, x1 = p.x + kSize, y1 = p.y + kSize;
            // Two triangles of x, y, u, v vertices; v falls from 1 at y0 to 0 at y1, which puts
            // the picture's first row at the larger y.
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
        // The renderer draws between these frames, so target, viewport and clear colour are set
        // again each time.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, 640, 1136);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        tovo::bench::bindBareQuads(program, buffer, texture);
        glDisableVertexAttribArray(2);
        // One call per quad rather than one batch; quad i starts at vertex 6 * i, so the last
        // starts at 294.
        for (int i = 0; i < kSprites; ++i) glDrawArrays(GL_TRIANGLES, i * 6, 6);
        glFinish();
    }
};

}  // namespace

int main() {
    LogCapture quiet;
    if (!tovo::bench::openHeadlessBenchView("frame-50-sprites")) return 1;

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
            // Alpha falls with the squared distance: (191, 127) gives d = 0.246 and alpha 192.
            // Corners have d near 2, where the formula would go negative and not fit a byte.
            p[3] = static_cast<uint8_t>(d >= 1.f ? 0.f : (1.f - d) * 255.f);
        }
    }
    Texture2D* texture = Texture2D::createWithImage(image, "bench");
    texture->prepare();
    Scene* scene = Scene::create();
    scene->retain();
    for (int i = 0; i < kSprites; ++i) {
        Sprite* sprite = Sprite::createWithTexture(texture);
        // Makes the position the sprite's lower-left corner, matching x0, y0 in the bare quads.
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
    // init() bound a buffer without the renderer knowing.
    Renderer::getInstance()->invalidateStateCache();

    for (int i = 0; i < 5; ++i) {
        ourFrame();
        bare.frame();
        Renderer::getInstance()->invalidateStateCache();
    }
    std::vector<double> ratios;
    for (int round = 0; round < 25; ++round) {
        const double bareSeconds = tovo::bench::medianSeconds(3, [&] { bare.frame(); });
        // Kept outside both timings, but needed before the renderer draws again.
        Renderer::getInstance()->invalidateStateCache();
        const double ourSeconds = tovo::bench::medianSeconds(3, ourFrame);
        ratios.push_back(ourSeconds / bareSeconds);
    }
    tovo::bench::printFigure("frame-50-sprites", tovo::bench::medianOf(ratios), "x bare GL", "<=", 1.2);
    return 0;
}
