// The headless view, director set-up and frame read-back of the skeleton node tests.
#include "SceneFixture.h"

#include "engine/core/GLView.h"
#include "engine/render/GLFrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/services/FileUtils.h"

#include <cstdlib>

#include "support/TempDir.h"

namespace skeltest {

using namespace eng;

namespace {
// The lambda runs once per process, so a failed creation is remembered as null and not tried
// again. The thread count is set before the context is made, without overriding a value from
// outside, and the retain keeps the view alive across tests.
SDLGLView* headlessView() {
    static SDLGLView* view = [] {
        ::setenv("LP_NUM_THREADS", "2", 0);
        SDLGLView* v = SDLGLView::createHeadless("skeleton-tests", Size(640.f, 1136.f));
        if (v) v->retain();
        return v;
    }();
    return view;
}
}  // namespace

// Without a view the ASSERT leaves early and gtest skips the test's body. Otherwise the last
// test's director state is dropped before anything new is set.
void SceneTest::SetUp() {
    SDLGLView* view = headlessView();
    ASSERT_NE(view, nullptr) << "no headless GL context";
    Director* director = Director::getInstance();
    director->reset();
    view->setDesignResolutionSize(640.f, 1136.f, ResolutionPolicy::FIXED_WIDTH);
    director->setOpenGLView(view);
    director->setContentScaleFactor(1.f);
    director->setAnimationInterval(1.0 / 30.0);
    GLFrameRenderer::install();
    FileUtils::getInstance()->setSearchPaths(
        {(tovo::test::sourceDir() / "tests/skeleton/fixtures").string()});
    // Comes last, as its main loop pass needs the view, the renderer and the search path.
    runScene();
}

void SceneTest::TearDown() {
    // Queued commands go before the reset lets go of the scene.
    Renderer::getInstance()->discardQueue();
    Director::getInstance()->reset();
    FileUtils::getInstance()->setSearchPaths({});
}

// May be called again for a new scene; addHero() then adds to the newest one.
Scene* SceneTest::runScene() {
    m_scene = Scene::create();
    Director::getInstance()->replaceScene(m_scene);
    Director::getInstance()->mainLoop();
    return m_scene;
}

skel::SkeletonAnimation* SceneTest::addHero() {
    auto* hero = skel::SkeletonAnimation::createWithJsonFile("spine/hero.json", "spine/hero.atlas", 1.f);
    hero->setPosition(320.f, 300.f);
    m_scene->addChild(hero);
    return hero;
}

// Draws the running scene directly, without another main loop pass.
Image SceneTest::drawFrame() {
    GLFrameRenderer::getInstance()->drawFrame(Director::getInstance()->getRunningScene());
    return screenshot::readFramebuffer(Renderer::getInstance()->screenViewport());
}

Color4B SceneTest::at(const Image& frame, int x, int y) {
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return Color4B{1, 2, 3, 4};
    // Tests count y from the bottom and rows run from the top: in a frame 1136 high, y = 0 reads
    // row 1135.
    const uint8_t* p = frame.pixel(x, frame.height - 1 - y);
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace skeltest
