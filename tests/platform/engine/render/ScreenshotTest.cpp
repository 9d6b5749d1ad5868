// Screenshots: the running scene's frame written as a PNG that an independent decoder reads back the
// right way up.
#include "RenderTestSupport.h"

#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Screenshot.h"

using namespace eng;
using tovo::test::GLTest;

class ScreenshotTest : public GLTest {};

TEST_F(ScreenshotTest, SavedFrameIsAPngOfTheRunningScene) {
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B{255, 0, 0, 255}));
    LayerColor* corner = LayerColor::create(Color4B{0, 0, 255, 255}, 100.f, 100.f);
    corner->setPosition(0.f, 1036.f);  // top-left corner of the 640x1136 design area
    scene->addChild(corner);
    director->runWithScene(scene);
    director->mainLoop();  // the scene becomes the running one

    const std::string path = m_dir.file("shot.png");
    ASSERT_TRUE(screenshot::saveFrame(path));
    const std::string bytes = tovo::test::TempDir::read(path);
    ASSERT_EQ(bytes.substr(1, 3), "PNG");
    const Image image = tovo::test::decodeWithStb(bytes);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 1136);
    const uint8_t* topLeft = image.pixel(50, 50);  // PNG rows run top to bottom
    const uint8_t* bottomLeft = image.pixel(50, 1086);
    EXPECT_EQ((Color4B{topLeft[0], topLeft[1], topLeft[2], topLeft[3]}), (Color4B{0, 0, 255, 255}));
    EXPECT_EQ((Color4B{bottomLeft[0], bottomLeft[1], bottomLeft[2], bottomLeft[3]}),
              (Color4B{255, 0, 0, 255}));

    LogCapture log;
    EXPECT_FALSE(screenshot::saveFrame(m_dir.file("no-such-dir/shot.png")));
    EXPECT_GE(log.count("no-such-dir/shot.png"), 1u);
}
