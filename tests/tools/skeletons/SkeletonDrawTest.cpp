// The characters as the exercise scene shows them: drawn by our renderer (Mesa, headless) at the game's
// skeleton scale, each standing about 400 design units tall in its own colours.
#include "PackSkeletons.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/LayerColor.h"
#include "engine/services/FileUtils.h"
#include "engine/skeleton/SkeletonAnimation.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "tests/support/GLTestSupport.h"

namespace {

using namespace eng;

// Draws each of the seven characters from the pack into a headless GL frame and judges it by
// measuring pixels, with no stored reference picture. SetUp brings up the director, points the
// file search at the pack's "res" folder and puts an empty scene in place. The test then refills
// that scene once per animal, reads the frame back and compares outline, position and fur colour
// with fixed limits. TearDown takes the director down and clears the search paths.
class PackSkeletonDraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tovo::test::setUpDirectorForGL()) << "no headless GL context";
        FileUtils::getInstance()->setSearchPaths({(packtest::packDir() / "res").string()});
        m_scene = Scene::create();
        Director::getInstance()->replaceScene(m_scene);
        Director::getInstance()->mainLoop();
    }
    void TearDown() override {
        tovo::test::tearDownDirectorForGL();
        FileUtils::getInstance()->setSearchPaths({});
    }
    Scene* m_scene = nullptr;
};

TEST_F(PackSkeletonDraw, EachAnimalStandsInItsOwnColours) {
    const Color4B sky{200, 235, 255, 255};
    const struct {
        const char* skeleton;
        const char* idle;
        Color4B key;  // the fur colour that makes the animal recognisable
    } animals[] = {
        {"01-cat", "cat-00-idle", {246, 180, 94, 255}},     {"02-rabbit", "rabbit-00-idle", {247, 247, 250, 255}},
        {"03-fox", "fox-00-idle", {242, 120, 58, 255}},     {"04-koala", "koala-00-idle", {167, 176, 188, 255}},
        {"05-panda", "panda-00-idle", {46, 48, 54, 255}},   {"06-dog", "dog-00-idle", {190, 127, 79, 255}},
        {"07-tiger", "tiger-00-idle", {244, 134, 30, 255}},
    };
    for (const auto& a : animals) {
        SCOPED_TRACE(a.skeleton);
        m_scene->removeAllChildren();
        m_scene->addChild(LayerColor::create(sky, 640.f, 1136.f));
        auto* node = skel::SkeletonAnimation::createWithJsonFile(
            std::string("spine/") + a.skeleton + ".json", std::string("spine/") + a.skeleton + ".atlas",
            GameProfile::kSkeletonScale);
        ASSERT_TRUE(node->isLoaded());
        node->setPosition(320.f, 200.f);
        node->setAnimation(0, a.idle, true);
        node->update(0.f);
        m_scene->addChild(node);
        const Image frame = tovo::test::drawAndReadFrame(m_scene);
        int minX = 640, maxX = -1, minY = 1136, maxY = -1, keyPixels = 0;
        for (int y = 0; y < 1136; ++y)
            for (int x = 0; x < 640; ++x) {
                const Color4B p = tovo::test::pixelAt(frame, x, y);
                if (std::abs(p.r - sky.r) + std::abs(p.g - sky.g) + std::abs(p.b - sky.b) > 24) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
                if (std::abs(p.r - a.key.r) + std::abs(p.g - a.key.g) + std::abs(p.b - a.key.b) < 24) ++keyPixels;
            }
        ASSERT_GE(maxX, 0) << "nothing drawn";
        EXPECT_NEAR(minY, 200, 20) << "feet on the node's origin";
        EXPECT_GE(maxY - minY, 330) << "height";
        EXPECT_LE(maxY - minY, 480) << "height";
        EXPECT_GE(maxX - minX, 120) << "width";
        EXPECT_LE(maxX - minX, 340) << "width";
        EXPECT_NEAR((minX + maxX) / 2, 320, 40) << "centred on the node";
        EXPECT_GE(keyPixels, 3000) << "the animal's own colour is missing";
    }
}

// The selector shows the seven animals side by side, each 0.45 times its exercise-scene size: there a
// child tells them apart by outline and colours. Each drawn alone on the same spot, feet on the same
// point, two animals' outlines (alpha masks) share at most kMaxShapeOverlap of their union, and the
// pixels where both show about the same colour at most kMaxLookAlike of it.
TEST_F(PackSkeletonDraw, AtTheSelectorsSizeEachAnimalHasItsOwnOutlineAndColours) {
    constexpr float kMaxShapeOverlap = 0.85f;  // intersection over union of the masks
    constexpr float kMaxLookAlike = 0.40f;     // the same colour at the same pixel, over the union
    constexpr int kW = 320, kH = 320, kAlike = 60;
    const Color4B sky{200, 235, 255, 255};
    const char* const animals[] = {"01-cat",   "02-rabbit", "03-fox",  "04-koala",
                                   "05-panda", "06-dog",    "07-tiger"};
    auto distance = [](Color4B p, Color4B q) {
        return std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
    };
    std::vector<std::vector<Color4B>> pictures;  // the animal's pixels, sky where it is not drawn
    for (const char* animal : animals) {
        m_scene->removeAllChildren();
        m_scene->addChild(LayerColor::create(sky, 640.f, 1136.f));
        auto* node = skel::SkeletonAnimation::createWithJsonFile(
            std::string("spine/") + animal + ".json", std::string("spine/") + animal + ".atlas", 0.3125f);
        ASSERT_TRUE(node->isLoaded()) << animal;
        node->setPosition(160.f, 40.f);
        node->setScale(0.45f);
        node->update(0.f);
        m_scene->addChild(node);
        const Image frame = tovo::test::drawAndReadFrame(m_scene);
        std::vector<Color4B> picture(kW * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) picture[y * kW + x] = tovo::test::pixelAt(frame, x, y);
        pictures.push_back(std::move(picture));
    }
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j) {
            int both = 0, either = 0, alike = 0;
            for (size_t k = 0; k < pictures[i].size(); ++k) {
                const bool a = distance(pictures[i][k], sky) > 24, b = distance(pictures[j][k], sky) > 24;
                both += a && b;
                either += a || b;
                alike += a && b && distance(pictures[i][k], pictures[j][k]) < kAlike;
            }
            ASSERT_GT(either, 0);
            SCOPED_TRACE(std::string(animals[i]) + " and " + animals[j]);
            EXPECT_LE(float(both) / float(either), kMaxShapeOverlap) << "the same outline";
            EXPECT_LE(float(alike) / float(either), kMaxLookAlike) << "the same picture";
        }
}

}  // namespace
