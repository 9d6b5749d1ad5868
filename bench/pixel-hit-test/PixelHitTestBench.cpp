// One pixel hit test against its floor measured in the same run: bind a 1x1 target, clear it, draw
// one textured quad, read one pixel, restore the screen, all in bare GL.
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/GLFrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/window/SDLGLView.h"
#include "helpers/svh-utils/HitDetectHelper.h"
#include "support/BareGL.h"
#include "support/Figure.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>

using namespace eng;

namespace {

// The least GL work that answers the same question as one hit test.
struct Floor {
    GLuint program = 0, buffer = 0, fbo = 0, target = 0, texture = 0;
    int width = 0, height = 0;

    void init(GLuint pictureTexture, int screenWidth, int screenHeight, float x, float y, float size) {
        texture = pictureTexture;
        width = screenWidth;
        height = screenHeight;
        program = tovo::bench::createBareTexturedProgram();
        const float quad[] = {x, y, 0, 1, x + size, y,        1, 1, x + size, y + size, 1, 0,
                              x, y, 0, 1, x + size, y + size, 1, 0, x,        y + size, 0, 0};
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    bool run() const {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        tovo::bench::bindBareQuads(program, buffer, texture);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        uint8_t pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        return pixel[3] != 0;
    }
};

}  // namespace

int main() {
    LogCapture quiet;
    if (!tovo::bench::openHeadlessBenchView("pixel-hit-test")) return 1;
    GLFrameRenderer::install();

    // A 128x128 picture: opaque left half, transparent right half.
    Image image;
    image.width = image.height = 128;
    image.pixels.assign(128 * 128 * 4, 0);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = image.pixel(x, y);
            p[1] = p[3] = 255;
        }
    }
    Texture2D* texture = Texture2D::createWithImage(image, "bench");
    texture->prepare();
    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(300.f, 500.f);
    sprite->setRotation(20.f);
    scene->addChild(sprite);
    scene->retain();
    const Vec2 point(40.f, 70.f);

    Floor floor;
    // The floor's quad covers the target's pixel the way the shifted picture does.
    floor.init(texture->getName(), 640, 1136, -point.x, -point.y, 128.f);
    Renderer::getInstance()->invalidateStateCache();

    // Warm-up: shader variants, first allocations.
    for (int i = 0; i < 50; ++i) {
        if (!HitDetectHelper::hitTest(sprite, point) || !floor.run()) {
            std::fprintf(stderr, "pixel-hit-test: the opaque point was not hit\n");
            return 1;
        }
        Renderer::getInstance()->invalidateStateCache();
    }

    // Short interleaved rounds, so that load on the machine hits both sides alike.
    constexpr int kCalls = 40;
    std::vector<double> ratios;
    for (int round = 0; round < 60; ++round) {
        const double floorSeconds = tovo::bench::medianSeconds(1, [&] {
            for (int i = 0; i < kCalls; ++i) floor.run();
        });
        Renderer::getInstance()->invalidateStateCache();
        const double hitSeconds = tovo::bench::medianSeconds(1, [&] {
            for (int i = 0; i < kCalls; ++i) HitDetectHelper::hitTest(sprite, point);
        });
        ratios.push_back(hitSeconds / floorSeconds);
    }
    tovo::bench::printFigure("pixel-hit-test", tovo::bench::medianOf(ratios), "x floor", "<=", 1.5);
    return 0;
}
