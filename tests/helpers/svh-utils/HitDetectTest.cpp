// The pixel hit test on real pixels: a picture opaque on its left half and transparent on its right,
// tested under rotation, skew, scale, opacity, visibility, parents and batching.
#include "tests/platform/engine/render/RenderTestSupport.h"

#include "engine/core/Scene.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SpriteBatchNode.h"
#include "engine/render/TextureCache.h"
#include "helpers/svh-utils/HitDetectHelper.h"

#include <functional>

using namespace eng;
using tovo::test::GLTest;

namespace {

// Draws a half-opaque 40x40 picture through HitDetectHelper and compares its answers with the
// pixels known to lie under each point. The points are measured from the lower-left corner of the
// picture after its own scale and flip, and not from the screen. The fixture writes the picture
// and makes a scene, each test places a sprite or a batch in it, and hitTest() then draws into a
// shared one-pixel-wide target. The helper node and that target are static and stay between calls,
// so the tests also look for traces left in the sprite, the screen and the render queue.
struct Pose {
    Vec2 position, anchor;
    float rotation, skewX, skewY, scaleX, scaleY;
    // Floats are compared exactly, with no tolerance, so a pose that is restored only
    // approximately counts as changed.
    bool operator==(const Pose&) const = default;
};

// Visibility and opacity are not part of the snapshot.
Pose poseOf(const Sprite* s) {
    return {s->getPosition(), s->getAnchorPoint(), s->getRotation(), s->getSkewX(),
            s->getSkewY(),    s->getScaleX(),      s->getScaleY()};
}

}  // namespace

class HitDetectTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // 40x40: the left half opaque green, the right half fully transparent, one faint pixel at (30, 5)
        // (x from the left, y from the bottom).
        Image image = tovo::test::splitImage(40, 40, Color4B{0, 200, 0, 255}, Color4B{0, 0, 0, 0});
        // Image rows run from the top, so row 34 of 40 is y = 39 - 34 = 5 from the bottom. An
        // alpha of 3 out of 255 must still count as a hit.
        image.pixel(30, 34)[3] = 3;
        m_file = writePicture("blade.png", image);
        m_scene = Scene::create();
    }

    // The place (300, 400) is far from the points asked about, so a test that took them for screen
    // coordinates would miss the sprite.
    Sprite* placedSprite() {
        Sprite* sprite = Sprite::create(m_file);
        sprite->setPosition(300.f, 400.f);
        m_scene->addChild(sprite);
        return sprite;
    }

    std::string m_file;
    // A plain pointer that holds no reference of its own. The case loop below points it at a new
    // scene on each round.
    Scene* m_scene = nullptr;
};

TEST_F(HitDetectTest, OpaquePixelsHitAndTransparentOnesDoNot) {
    const struct {
        const char* name;
        // Runs after the sprite has joined the scene, so a case can also change the parent.
        std::function<void(Sprite*)> setup;
        Vec2 point;
        bool hit;
    } cases[] = {
        {"opaque", [](Sprite*) {}, {10, 20}, true},
        {"opaque corner", [](Sprite*) {}, {0, 0}, true},
        {"transparent", [](Sprite*) {}, {30, 20}, false},
        {"faint alpha counts", [](Sprite*) {}, {30, 5}, true},
        {"outside", [](Sprite*) {}, {-5, 20}, false},
        {"above", [](Sprite*) {}, {10, 45}, false},
        {"opacity 0", [](Sprite* s) { s->setOpacity(0); }, {10, 20}, false},
        {"invisible", [](Sprite* s) { s->setVisible(false); }, {10, 20}, false},
        {"flipped x", [](Sprite* s) { s->setFlippedX(true); }, {30, 20}, true},
        {"scale 2, own (15, 10)", [](Sprite* s) { s->setScale(2.f); }, {30, 20}, true},
        {"scale 2, own (25, 10)", [](Sprite* s) { s->setScale(2.f); }, {50, 20}, false},
        {"rotated: tested unrotated", [](Sprite* s) { s->setRotation(90.f); }, {10, 35}, true},
        {"rotated: tested unrotated, transparent", [](Sprite* s) { s->setRotation(90.f); }, {35, 10}, false},
        {"skewed", [](Sprite* s) { s->setSkewX(30.f), s->setSkewY(-20.f); }, {5, 35}, true},
        {"drawn late (global z 5)", [](Sprite* s) { s->setGlobalZOrder(5.f); }, {10, 20}, true},
        {"parent transforms ignored",
         [](Sprite* s) {
             // The parent is the scene itself. Undoing its scale alone would turn (30, 20) into
             // (10, 6.7), in the opaque half, so the expected miss shows that the point is read
             // against the sprite only.
             s->getParent()->setScale(3.f);
             s->getParent()->setRotation(45.f);
         },
         {30, 20},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case, because the parent case scales and rotates the scene and
        // would otherwise affect rows added after it.
        m_scene = Scene::create();
        Sprite* sprite = placedSprite();
        c.setup(sprite);
        const Pose before = poseOf(sprite);
        EXPECT_EQ(HitDetectHelper::hitTest(sprite, c.point), c.hit);
        EXPECT_EQ(poseOf(sprite), before);
        EXPECT_EQ(HitDetectHelper::hitTest(sprite, c.point), c.hit);  // the same answer twice
        EXPECT_EQ(poseOf(sprite), before);
    }
    EXPECT_TRUE(HitDetectHelper::_helperNode->getPixelRead());
    // The target stays one pixel wide although the picture is 40 pixels wide, and 80 in the scaled
    // cases.
    EXPECT_EQ(HitDetectHelper::_sharedRenderTexture->getPixelsWide(), 1);
}

TEST_F(HitDetectTest, PicturesInABatchAreTestedThroughAStandAloneCopy) {
    SpriteBatchNode* batch = SpriteBatchNode::create(m_file);
    batch->setPosition(50.f, 50.f);
    m_scene->addChild(batch);
    Sprite* sprite = Sprite::createWithTexture(batch->getTexture());
    sprite->setPosition(100.f, 100.f);
    sprite->setRotation(30.f);
    batch->addChild(sprite);
    // Without this check the sprite could be tested as an ordinary node and the results below
    // would say nothing about batches.
    ASSERT_EQ(sprite->getBatchNode(), batch);

    EXPECT_TRUE(HitDetectHelper::hitTest(sprite, Vec2(10, 20)));
    EXPECT_FALSE(HitDetectHelper::hitTest(sprite, Vec2(30, 20)));
    // At scale 2 the point is halved: (50, 20) becomes (25, 10), in the transparent half.
    sprite->setScale(2.f);
    EXPECT_TRUE(HitDetectHelper::hitTest(sprite, Vec2(30, 20)));  // own (15, 10)
    EXPECT_FALSE(HitDetectHelper::hitTest(sprite, Vec2(50, 20)));
    sprite->setVisible(false);
    EXPECT_FALSE(HitDetectHelper::hitTest(sprite, Vec2(10, 20)));
    EXPECT_EQ(sprite->getPosition(), Vec2(100.f, 100.f));
    EXPECT_EQ(sprite->getRotation(), 30.f);

    // A trimmed sheet frame: an opaque 8x8 stored square whose centre lies at (12, 12) of its 16x16
    // picture. The copy must draw the square where the trim puts it, not at the lower-left.
    SpriteFrame* trimmed = SpriteFrame::create(batch->getTexture(), Rect(0.f, 0.f, 8.f, 8.f), false,
                                               Vec2(4.f, 4.f), Size(16.f, 16.f));
    // The square's centre is 16 / 2 + 4 = 12 on both axes, so it covers 8..16: (12, 12) hits and
    // (4, 4) misses.
    Sprite* leaf = Sprite::createWithSpriteFrame(trimmed);
    leaf->setPosition(200.f, 200.f);
    batch->addChild(leaf);
    ASSERT_EQ(leaf->getBatchNode(), batch);
    EXPECT_TRUE(HitDetectHelper::hitTest(leaf, Vec2(12, 12)));
    EXPECT_FALSE(HitDetectHelper::hitTest(leaf, Vec2(4, 4)));
    leaf->setFlippedX(true);  // the trim mirrors with the picture: the square spans x 0..8
    EXPECT_TRUE(HitDetectHelper::hitTest(leaf, Vec2(4, 12)));
    EXPECT_FALSE(HitDetectHelper::hitTest(leaf, Vec2(12, 12)));
    // A texture rectangle set by hand replaces the frame: the opaque half, untrimmed, from its corner.
    leaf->setFlippedX(false);
    // The picture is now 20 wide, so x = 22 lies past its edge. Under the trimmed frame (2, 2)
    // would have missed.
    leaf->setTextureRect(Rect(0.f, 0.f, 20.f, 40.f));
    EXPECT_EQ(leaf->getSpriteFrame(), nullptr);
    EXPECT_TRUE(HitDetectHelper::hitTest(leaf, Vec2(2, 2)));
    EXPECT_FALSE(HitDetectHelper::hitTest(leaf, Vec2(22, 2)));
}

TEST_F(HitDetectTest, LeavesTheScreenAndTheQueueAlone) {
    // Puts a known colour in the lower-left corner of the screen, where a stray clear or draw
    // would show up.
    m_scene->addChild(LayerColor::create(Color4B{0, 0, 255, 255}, 20.f, 20.f));
    Sprite* sprite = placedSprite();
    const Image before = drawFrame(m_scene);
    EXPECT_TRUE(HitDetectHelper::hitTest(sprite, Vec2(10, 20)));
    // Reads the framebuffer back without drawing again, since a new frame would paint over the
    // damage this test looks for.
    const Image after = screenshot::readFramebuffer(Renderer::getInstance()->screenViewport());
    EXPECT_EQ(after.pixels, before.pixels);
    // A command left in the queue would be drawn with the next frame.
    EXPECT_EQ(Renderer::getInstance()->getQueuedCommandCount(), 0u);

    HitDetectHelper::_helperNode->reset();
    EXPECT_FALSE(HitDetectHelper::_helperNode->getPixelRead());
    // Reads one index more than the four channels of an RGBA pixel; that one must give 0 as well.
    for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(HitDetectHelper::_helperNode->getPixelValue(i), 0);
    EXPECT_FALSE(HitDetectHelper::hitTest(nullptr, Vec2(1, 1)));
}

TEST(HitDetectHelperNode, CreateStoresThePointAndResets) {
    HitDetectHelper::HitDetectHelperNode* node =
        HitDetectHelper::HitDetectHelperNode::create(Vec2(3.7f, 2.2f));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getPixelPoint(), Vec2(3.7f, 2.2f));
    EXPECT_FALSE(node->getPixelRead());
    node->setPixelRead(true);
    node->setPixelPoint(Vec2(1, 1));
    EXPECT_TRUE(node->getPixelRead());
    EXPECT_EQ(node->getPixelPoint(), Vec2(1, 1));
    // Setting the flag by hand does not fill in a pixel value.
    EXPECT_EQ(node->getPixelValue(3), 0);
    // No frame loop empties the pool in this test, so it is done here. The node must not be used
    // after this.
    AutoreleasePool::getInstance().clear();
}
