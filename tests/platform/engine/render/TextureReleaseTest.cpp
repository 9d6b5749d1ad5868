// The texture cache across scene changes: what only a scene that left used is dropped once it is gone,
// and loads again (and draws) when a later scene asks for the same file.
#include "RenderTestSupport.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Transition.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"

namespace {

using namespace eng;
using namespace tovo::test;

class TextureReleaseTest : public GLTest {
protected:
    // A scene showing the picture `file` at the design point (100, 100).
    static Scene* sceneWith(const std::string& file) {
        Scene* scene = Scene::create();
        Sprite* sprite = Sprite::create(file);
        sprite->setPosition(100.f, 100.f);
        scene->addChild(sprite);
        return scene;
    }
    // Runs one director frame that draws, and reads that frame back.
    static Image stepAndRead() {
        Director::getInstance()->requestDraw();
        Director::getInstance()->mainLoop();
        return screenshot::captureFrame();
    }
    static bool cached(const std::string& file) {
        return TextureCache::getInstance()->getTextureForKey(file) != nullptr;
    }
};

TEST_F(TextureReleaseTest, APlainReplaceDropsWhatOnlyTheOldSceneUsedAndALaterSceneLoadsItAgain) {
    const std::string red = writePicture("red.png", solidImage(40, 40, kRed));
    const std::string green = writePicture("green.png", solidImage(40, 40, kGreen));
    const std::string blue = writePicture("blue.png", solidImage(40, 40, kBlue));
    Director* director = Director::getInstance();
    // Held by something other than a scene: stays through every change.
    RefPtr<Texture2D> kept = TextureCache::getInstance()->addImage(blue);

    director->runWithScene(sceneWith(red));
    EXPECT_EQ(at(stepAndRead(), 100, 100), kRed);
    // Drawn again once its pixels have gone to GL.
    EXPECT_EQ(at(stepAndRead(), 100, 100), kRed);

    director->replaceScene(sceneWith(green));
    EXPECT_EQ(at(stepAndRead(), 100, 100), kGreen);
    EXPECT_FALSE(cached(red));
    EXPECT_TRUE(cached(green));
    EXPECT_TRUE(cached(blue));

    director->replaceScene(sceneWith(red));
    EXPECT_EQ(at(stepAndRead(), 100, 100), kRed);
    EXPECT_TRUE(cached(red));
    EXPECT_FALSE(cached(green));
    EXPECT_EQ(kept.get(), TextureCache::getInstance()->getTextureForKey(blue));
}

TEST_F(TextureReleaseTest, ACrossFadeKeepsBothScenesTexturesUntilItEnds) {
    const std::string red = writePicture("red.png", solidImage(40, 40, kRed));
    const std::string green = writePicture("green.png", solidImage(40, 40, kGreen));
    Director* director = Director::getInstance();
    director->setAnimationInterval(0.1);
    director->runWithScene(sceneWith(red));
    stepAndRead();

    director->replaceScene(TransitionCrossFade::create(0.5f, sceneWith(green)));
    for (int frame = 0; frame < 3; ++frame) stepAndRead();
    EXPECT_TRUE(cached(red));
    EXPECT_TRUE(cached(green));
    for (int frame = 0; frame < 5; ++frame) stepAndRead();
    EXPECT_EQ(dynamic_cast<TransitionScene*>(director->getRunningScene()), nullptr);
    EXPECT_FALSE(cached(red));
    EXPECT_EQ(at(stepAndRead(), 100, 100), kGreen);

    // The faded-out picture comes back from its file when asked for again.
    director->replaceScene(TransitionCrossFade::create(0.5f, sceneWith(red)));
    for (int frame = 0; frame < 8; ++frame) stepAndRead();
    EXPECT_EQ(at(stepAndRead(), 100, 100), kRed);
    EXPECT_FALSE(cached(green));
}

// Decoded on a background thread or on the main thread, a picture draws the same: premultiplied, and
// blended where it is translucent.
TEST_F(TextureReleaseTest, APrefetchedPictureDrawsAsOneLoadedOnTheMainThread) {
    Image picture = solidImage(200, 200, kClear);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            setPixel(picture, x, y,
                     {static_cast<uint8_t>(x), 90, static_cast<uint8_t>(y), static_cast<uint8_t>(x + y / 2)});
    const std::string loaded = writePicture("loaded.png", picture);
    const std::string prefetched = writePicture("prefetched.png", picture);
    Director* director = Director::getInstance();
    director->runWithScene(sceneWith(loaded));
    const Image expected = stepAndRead();

    TextureCache::getInstance()->prefetch({prefetched});
    TextureCache::getInstance()->waitForPrefetch();
    director->replaceScene(sceneWith(prefetched));
    const Image frame = stepAndRead();
    EXPECT_EQ(at(frame, 100, 100), at(expected, 100, 100));
    EXPECT_TRUE(frame.pixels == expected.pixels);
}

}  // namespace
