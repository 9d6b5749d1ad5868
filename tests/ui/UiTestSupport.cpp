// The widget and scene tests' fixture.
#include "UiTestSupport.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/GLView.h"
#include "engine/render/GLFrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/window/SDLGLView.h"
#include "engine/services/FileUtils.h"

#include <cstdlib>
#include <ostream>

namespace eng {
// Gives widget and scene tests a running scene on a headless 640 x 1136 view, with helpers to send
// touches, write resources and read drawn pixels. SetUp resets the director, attaches the shared
// view and starts the scene; a test then adds nodes, drives them with touches and looks up colours
// in the image drawFrame returns. TearDown drops queued draws, lets the scene go and restores the
// search paths. The colour printer must stay in namespace eng, because googletest finds it through
// the namespace of its argument.
void PrintTo(const Color4B& color, std::ostream* out) {
    *out << "rgba(" << int(color.r) << ", " << int(color.g) << ", " << int(color.b) << ", " << int(color.a)
         << ")";
}
}  // namespace eng

namespace tovo::test {

using namespace eng;

namespace {

// One GL context per process, kept for its whole life (the render library allows one view at a time).
SDLGLView* glView() {
    // Runs once, on the first call. A null result is kept as well, so a failed creation is not
    // tried again and each later SetUp stops at its assertion.
    static SDLGLView* view = [] {
        ::setenv("LP_NUM_THREADS", "2", 0);
        SDLGLView* v = SDLGLView::createHeadless("ui-tests", Size(640.f, 1136.f));
        // This extra reference is not given back here, so the view outlives the director resets
        // between tests.
        if (v) v->retain();
        return v;
    }();
    return view;
}

EventDispatcher* dispatcher() {
    return Director::getInstance()->getEventDispatcher();
}

}  // namespace

void UiTest::SetUp() {
    SDLGLView* view = glView();
    ASSERT_NE(view, nullptr) << "no headless GL context";
    Director* director = Director::getInstance();
    director->reset();
    view->setDesignResolutionSize(640.f, 1136.f, ResolutionPolicy::FIXED_WIDTH);
    // Also puts the shared view back after a test that switched to another one with useScreen.
    director->setOpenGLView(view);
    director->setContentScaleFactor(1.f);
    GLFrameRenderer::install();
    // Must be read before the test's own folder is added, or TearDown would restore a list that
    // still holds it.
    m_savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
    FileUtils::getInstance()->addSearchPath(m_resources.path().string(), true);
    m_scene = Scene::create();
    director->runWithScene(m_scene.get());
    director->runFrames(1);
}

void UiTest::TearDown() {
    Renderer::getInstance()->discardQueue();
    m_scene.reset();
    Director::getInstance()->reset();
    FileUtils::getInstance()->setSearchPaths(m_savedSearchPaths);
}

void UiTest::useScreen(const Size& frame) {
    GLView* view = HeadlessGLView::create("ui-tests-screen", frame);
    view->setDesignResolutionSize(640.f, 1136.f, ResolutionPolicy::FIXED_WIDTH);
    Director::getInstance()->setOpenGLView(view);
}

void UiTest::show(Node* node) {
    m_scene->addChild(node);
}

void UiTest::touchBegan(const Vec2& at, int id) {
    dispatcher()->dispatchTouchesBegan(id, at);
}
void UiTest::touchMoved(const Vec2& at, int id) {
    dispatcher()->dispatchTouchesMoved(id, at);
}
void UiTest::touchEnded(const Vec2& at, int id) {
    dispatcher()->dispatchTouchesEnded(id, at);
}
void UiTest::touchCancelled(const Vec2& at, int id) {
    dispatcher()->dispatchTouchesCancelled(id, at);
}

void UiTest::tap(const Vec2& at, int id) {
    touchBegan(at, id);
    touchEnded(at, id);
}

// Moves in equal steps with one frame run before each: from y 100 to y 300 in 4 steps, the moves
// land on 150, 200, 250 and 300. The last move is already at the target when the touch ends there.
// With zero steps there is no move at all.
void UiTest::drag(const Vec2& from, const Vec2& to, int steps) {
    touchBegan(from);
    for (int i = 1; i <= steps; ++i) {
        Director::getInstance()->runFrames(1);
        touchMoved(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    }
    touchEnded(to);
}

std::string UiTest::writePicture(const std::string& name, int width, int height, Color4B color) {
    Image image;
    image.width = width;
    image.height = height;
    // Four bytes per pixel, so 10 x 5 needs 200. The cast comes first so that the product is
    // worked out in size_t, not int.
    image.pixels.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = color.r;
        image.pixels[i + 1] = color.g;
        image.pixels[i + 2] = color.b;
        image.pixels[i + 3] = color.a;
    }
    m_resources.write(name, encodePNG(image));
    return name;
}

std::string UiTest::writeResource(const std::string& name, const std::string& bytes) {
    m_resources.write(name, bytes);
    return name;
}

Image UiTest::drawFrame() {
    GLFrameRenderer::getInstance()->drawFrame(Director::getInstance()->getRunningScene());
    return screenshot::readFramebuffer(Renderer::getInstance()->screenViewport());
}

// Takes y upwards from the bottom while image rows run from the top: in a frame 1136 high, y 0
// reads row 1135. A point outside gives the odd colour 1, 2, 3, 4 instead of reading past the
// pixels. The casts cut towards zero, so x -0.5 still counts as column 0.
Color4B UiTest::at(const Image& frame, float x, float y) {
    const int px = static_cast<int>(x);
    const int py = static_cast<int>(y);
    if (px < 0 || py < 0 || px >= frame.width || py >= frame.height) return Color4B{1, 2, 3, 4};
    const uint8_t* p = frame.pixel(px, frame.height - 1 - py);
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace tovo::test
