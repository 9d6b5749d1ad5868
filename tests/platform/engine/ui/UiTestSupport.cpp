// The widget and scene tests' fixture.
#include "UiTestSupport.h"

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/GLView.h"
#include "engine/render/window/SDLGLView.h"
#include "engine/services/FileUtils.h"

#include <cstdlib>
#include <ostream>

namespace tovo::test {

using namespace eng;

namespace {

// Gives tests a running scene under a headless GL view and passes their touches, files and frames
// to the dispatcher, a temporary folder and the director. SetUp must save the search paths before
// adding its own, since TearDown restores them. The single touch helpers and tap run no frames;
// drag runs one before each move.
EventDispatcher* dispatcher() {
    return Director::getInstance()->getEventDispatcher();
}

}  // namespace

void UiTest::SetUp() {
    ASSERT_TRUE(setUpDirectorForGL()) << "no headless GL context";
    Director* director = Director::getInstance();
    m_savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
    FileUtils::getInstance()->addSearchPath(m_resources.path().string(), true);
    m_scene = Scene::create();
    director->runWithScene(m_scene.get());
    director->runFrames(1);
}

void UiTest::TearDown() {
    // The fixture's reference goes before the director and its GL context are torn down, so it
    // does not keep the scene alive past them.
    m_scene.reset();
    tearDownDirectorForGL();
    FileUtils::getInstance()->setSearchPaths(m_savedSearchPaths);
}

void UiTest::useScreen(const Size& frame) {
    GLView* view = HeadlessGLView::create("ui-tests-screen", frame);
    // With the width fixed at 640 the height follows the frame instead of 1136: 1280 x 2000 pixels
    // show 640 x 1000 points.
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

void UiTest::drag(const Vec2& from, const Vec2& to, int steps) {
    touchBegan(from);
    for (int i = 1; i <= steps; ++i) {
        Director::getInstance()->runFrames(1);
        // The fraction is exactly 1 on the last step, so that move lands on the end point. From
        // 150 to 350 in 20 steps is 10 a frame.
        touchMoved(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    }
    touchEnded(to);
}

std::string UiTest::writePicture(const std::string& name, int width, int height, Color4B color) {
    m_resources.write(name, encodePNG(solidImage(width, height, color)));
    return name;
}

std::string UiTest::writeResource(const std::string& name, const std::string& bytes) {
    m_resources.write(name, bytes);
    return name;
}

// Draws whatever scene the director is running, while show adds to the fixture's own scene.
Image UiTest::drawFrame() { return drawAndReadFrame(Director::getInstance()->getRunningScene()); }

Color4B UiTest::at(const Image& frame, float x, float y) {
    // Fractions are cut off, not rounded: 15.5 is passed on as 15.
    return pixelAt(frame, static_cast<int>(x), static_cast<int>(y));
}

}  // namespace tovo::test
