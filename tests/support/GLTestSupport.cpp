// The shared headless view and director set-up of the GL tests.
#include "tests/support/GLTestSupport.h"

#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/core/Engine.h"
#include "engine/core/GLView.h"
#include "engine/render/GLFrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"

namespace eng {
// Has to sit in Color4B's own namespace, where gtest finds it by argument-dependent lookup. The
// int casts keep 8-bit channels from being printed as characters.
void PrintTo(const Color4B& color, std::ostream* out) {
    *out << "rgba(" << int(color.r) << ", " << int(color.g) << ", " << int(color.b) << ", " << int(color.a)
         << ")";
}
}  // namespace eng

namespace tovo::test {

using namespace eng;

// A failed creation is kept as null, so later calls fail quickly instead of trying again.
SDLGLView* sharedHeadlessView() {
    // One view for the whole process: the render library allows one GL context at a time.
    static SDLGLView* view = [] {
        ::setenv("LP_NUM_THREADS", "2", 0);
        SDLGLView* v = SDLGLView::createHeadless("gl-tests", Size(640.f, 1136.f));
        if (v) v->retain();
        return v;
    }();
    return view;
}

// The view is retained and outlives the engine's shutdown, while the director must be fetched only
// after it: a pointer taken earlier would belong to the old engine.
bool setUpDirectorForGL() {
    SDLGLView* view = sharedHeadlessView();
    if (view == nullptr) return false;
    Engine::shutdown();  // a fresh engine: director, caches, renderer, search paths and settings
    Director* director = Director::getInstance();
    view->setDesignResolutionSize(640.f, 1136.f, ResolutionPolicy::FIXED_WIDTH);
    director->setOpenGLView(view);
    director->setContentScaleFactor(1.f);
    GLFrameRenderer::install();
    return true;
}

void tearDownDirectorForGL() {
    Renderer::getInstance()->discardQueue();
    Director::getInstance()->reset();
}

// There is no range check, so x and y must lie inside the picture. Here y is the row as stored,
// not flipped as in pixelAt().
void setPixel(Image& image, int x, int y, Color4B color) {
    uint8_t* p = image.pixel(x, y);
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

Image solidImage(int width, int height, Color4B color) {
    Image image;
    image.width = width;
    image.height = height;
    // Four bytes a pixel, so 2x3 takes 24. The cast comes first to make the whole product size_t,
    // and the buffer must have its size before setPixel() writes into it.
    image.pixels.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) setPixel(image, x, y, color);
    return image;
}

Image drawAndReadFrame(Node* root) {
    GLFrameRenderer::getInstance()->drawFrame(root);
    return screenshot::readFramebuffer(Renderer::getInstance()->screenViewport());
}

Color4B pixelAt(const Image& frame, int x, int y) {
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return Color4B{1, 2, 3, 4};
    // Turns a bottom-left y into a stored row: with a height of 1136, y = 10 reads row 1125.
    const uint8_t* p = frame.pixel(x, frame.height - 1 - y);
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace tovo::test
