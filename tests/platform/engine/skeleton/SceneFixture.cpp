// The headless view, director set-up and frame read-back of the skeleton node tests.
#include "SceneFixture.h"

#include "engine/core/GLView.h"
#include "engine/services/FileUtils.h"

#include <cstdlib>

#include "tests/support/GLTestSupport.h"
#include "tests/support/TempDir.h"

namespace skeltest {

using namespace eng;

void SceneTest::SetUp() {
    // A failed ASSERT leaves SetUp at once; GoogleTest then skips the test body but still runs
    // TearDown.
    ASSERT_TRUE(tovo::test::setUpDirectorForGL()) << "no headless GL context";
    Director* director = Director::getInstance();
    director->setAnimationInterval(1.0 / 30.0);
    // Set before a test can call addHero, whose file names are relative to this folder.
    FileUtils::getInstance()->setSearchPaths(
        {(tovo::test::sourceDir() / "tests/platform/engine/skeleton/fixtures").string()});
    runScene();
}

void SceneTest::TearDown() {
    tovo::test::tearDownDirectorForGL();
    // FileUtils is a singleton, so the paths would otherwise carry over into later tests.
    FileUtils::getInstance()->setSearchPaths({});
}

Scene* SceneTest::runScene() {
    m_scene = Scene::create();
    Director::getInstance()->replaceScene(m_scene);
    // One pass of the loop lets the new scene take over before the caller uses it.
    Director::getInstance()->mainLoop();
    return m_scene;
}

skel::SkeletonAnimation* SceneTest::addHero() {
    auto* hero = skel::SkeletonAnimation::createWithJsonFile("spine/hero.json", "spine/hero.atlas", 1.f);
    hero->setPosition(320.f, 300.f);
    // Joins the scene of the latest runScene call, since m_scene is overwritten each time.
    m_scene->addChild(hero);
    return hero;
}

Image SceneTest::drawFrame() { return tovo::test::drawAndReadFrame(Director::getInstance()->getRunningScene()); }

Color4B SceneTest::at(const Image& frame, int x, int y) { return tovo::test::pixelAt(frame, x, y); }

}  // namespace skeltest
