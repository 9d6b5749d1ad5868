// Drawing through the render queue on Mesa: sprites, colour layers, order, batching, custom commands
// and render targets, checked on the pixels read back.
#include "RenderTestSupport.h"

#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/GLContext.h"
#include "engine/render/LayerColor.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteBatchNode.h"
#include "engine/render/TextureCache.h"

#include <GLES2/gl2.h>

#include <functional>

using namespace eng;
using namespace tovo::test;

namespace {

// Equal within 2 per channel (rounding of blending).
bool near(Color4B a, Color4B b) {
    // Blended, tinted and JPEG colours come out a unit or so off the exact figure, so a plain
    // comparison would be too strict: 127 against 128 passes, 124 against 127 does not. Alpha is
    // held to the same limit.
    constexpr int tolerance = 2;
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance &&
           d(a.a, b.a) <= tolerance;
}

// Quadrants: top left red, top right green, bottom left blue, bottom right white (as the picture is seen).
Image quadrantImage(int size) {
    // The loop replaces each texel, so the red fill serves only to get an image of the right size.
    // Row 0 is the top row: with size 4, green lands in columns 2 and 3 of rows 0 and 1. An even
    // size keeps the quadrants equal.
    Image image = tovo::test::solidImage(size, size, kRed);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            setPixel(image, x, y,
                     y < size / 2 ? (x < size / 2 ? kRed : kGreen) : (x < size / 2 ? kBlue : kWhite));
        }
    }
    return image;
}

}  // namespace

// Googletest builds a new fixture object for each test, so m_scene starts out null every time and
// no scene is carried from one test to the next.
class RendererTest : public GLTest {
protected:
    Scene* scene() {
        // Made on first use, which comes after SetUp has prepared the director. Later calls in the
        // same test get the same scene.
        if (!m_scene) m_scene = Scene::create();
        return m_scene;
    }
    Scene* m_scene = nullptr;
};

TEST_F(RendererTest, SpriteShowsItsPictureWithTransformOpacityAndColour) {
    const std::string white = writePicture("white.png", tovo::test::solidImage(40, 40, kWhite));
    const struct {
        const char* name;
        std::function<void(Sprite*)> setup;
        // Expected colour in the middle of the sprite, over a black frame. At opacity 128 white
        // gives 255 * 128 / 255 = 128 per channel, while alpha stays 255 because the black below
        // is opaque.
        Color4B centre;
    } cases[] = {
        {"plain", [](Sprite*) {}, kWhite},
        {"half opacity", [](Sprite* s) { s->setOpacity(128); }, Color4B{128, 128, 128, 255}},
        {"green tint",
         [](Sprite* s) {
             s->setColor(Color3B{0, 255, 0});
         },
         kGreen},
        {"invisible", [](Sprite* s) { s->setVisible(false); }, kBlack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene and sprite for each case keep one case's opacity, tint or visibility out of
        // the next.
        Scene* root = Scene::create();
        Sprite* sprite = Sprite::create(white);
        // The position is the sprite's centre, so the 40x40 picture covers x 80..120 and y
        // 180..220. The two black samples below, at y 240 and x 55, lie clear of it.
        sprite->setPosition(100.f, 200.f);
        root->addChild(sprite);
        c.setup(sprite);
        const Image frame = drawFrame(root);
        EXPECT_PRED2(near, at(frame, 100, 200), c.centre) << ::testing::PrintToString(at(frame, 100, 200));
        EXPECT_EQ(at(frame, 100, 240), kBlack);  // above the picture
        EXPECT_EQ(at(frame, 60 - 5, 200), kBlack);
    }
}

TEST_F(RendererTest, FlipsRotationAndTextureRectPickTheRightTexels) {
    // Four different colours give each flip and the rotation an arrangement of its own, so a
    // mirrored axis or a turn the wrong way cannot pass unnoticed.
    const std::string file = writePicture("quadrants.png", quadrantImage(40));
    // Sampled at the four quadrant centres as seen on screen: top left, top right, bottom left, bottom right.
    const struct {
        const char* name;
        std::function<void(Sprite*)> setup;
        // For the clockwise turn, the bottom left corner moves to the top left, so the order
        // becomes blue, red, white, green. The texture rect case takes columns 20..39, green over
        // white, and doubling its width makes it fill the same 40x40 area.
        Color4B tl, tr, bl, br;
    } cases[] = {
        {"as stored", [](Sprite*) {}, kRed, kGreen, kBlue, kWhite},
        {"flipped x", [](Sprite* s) { s->setFlippedX(true); }, kGreen, kRed, kWhite, kBlue},
        {"flipped y", [](Sprite* s) { s->setFlippedY(true); }, kBlue, kWhite, kRed, kGreen},
        {"flipped both", [](Sprite* s) { s->setFlippedX(true), s->setFlippedY(true); }, kWhite, kBlue, kGreen,
         kRed},
        {"rotated 90 clockwise", [](Sprite* s) { s->setRotation(90.f); }, kBlue, kRed, kWhite, kGreen},
        {"right half, scaled 2 x",
         [](Sprite* s) { s->setTextureRect(Rect(20, 0, 20, 40)), s->setScaleX(2.f); }, kGreen, kGreen, kWhite,
         kWhite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* root = Scene::create();
        Sprite* sprite = Sprite::create(file);
        // Centred here, the picture spans 280..320 on both axes, so offsets of 10 hit the quadrant
        // centres. Screen y grows upwards, which makes 310 the upper row.
        sprite->setPosition(300.f, 300.f);
        root->addChild(sprite);
        c.setup(sprite);
        const Image frame = drawFrame(root);
        // Exact comparison is possible because the samples lie well inside a plain colour and
        // nothing is faded or tinted.
        EXPECT_EQ(at(frame, 290, 310), c.tl);
        EXPECT_EQ(at(frame, 310, 310), c.tr);
        EXPECT_EQ(at(frame, 290, 290), c.bl);
        EXPECT_EQ(at(frame, 310, 290), c.br);
    }
}

TEST_F(RendererTest, GlobalZOrderFirstThenSceneOrder) {
    Scene* root = scene();
    LayerColor* back = LayerColor::create(kRed, 100.f, 100.f);
    LayerColor* front = LayerColor::create(kBlue, 100.f, 100.f);
    back->setPosition(0.f, 0.f);
    // The layers cover x 0..100 and 50..150, so x = 75 lies in the overlap and shows which one was
    // drawn last.
    front->setPosition(50.f, 0.f);
    root->addChild(back);
    root->addChild(front);
    Image frame = drawFrame(root);
    EXPECT_EQ(at(frame, 25, 50), kRed);
    EXPECT_EQ(at(frame, 75, 50), kBlue);  // later in scene order wins
    EXPECT_EQ(at(frame, 125, 50), kBlue);
    EXPECT_EQ(at(frame, 175, 50), kBlack);

    // The scene order is left alone: back is still the first child, so only the global z can bring
    // it to the top.
    back->setGlobalZOrder(1.f);
    frame = drawFrame(root);
    EXPECT_EQ(at(frame, 75, 50), kRed);  // higher global z draws later

    LayerColor* half = LayerColor::create(Color4B{0, 255, 0, 128}, 40.f, 40.f);
    // It must be above back's global z of 1, or back would cover it at (20, 20).
    half->setGlobalZOrder(2.f);
    root->addChild(half);
    frame = drawFrame(root);
    // Half-transparent green over red: 255 * 127 / 255 = 127 of the red stays and 128 of green is
    // added. The parentheses around the colour keep its commas from splitting the macro's
    // arguments.
    EXPECT_PRED2(near, at(frame, 20, 20), (Color4B{127, 128, 0, 255}))
        << ::testing::PrintToString(at(frame, 20, 20));
}

TEST_F(RendererTest, SpritesSharingATextureAreBatched) {
    const std::string a = writePicture("a.png", tovo::test::solidImage(8, 8, kWhite));
    const std::string b = writePicture("b.png", tovo::test::solidImage(8, 8, kBlue));
    Renderer* renderer = Renderer::getInstance();

    Scene* shared = Scene::create();
    Scene* alternating = Scene::create();
    // Sprites 8 pixels wide at a spacing of 10 never overlap, so each can be sampled alone. In the
    // second scene neighbours differ in texture, which leaves no two consecutive sprites to merge.
    for (int i = 0; i < 50; ++i) {
        Sprite* s = Sprite::create(a);
        s->setPosition(10.f + i * 10.f, 10.f);
        shared->addChild(s);
        Sprite* t = Sprite::create(i % 2 ? a : b);
        t->setPosition(10.f + i * 10.f, 10.f);
        alternating->addChild(t);
    }
    Image frame = drawFrame(shared);
    EXPECT_EQ(renderer->getLastStats().drawCalls, 1u);
    // Four vertices for each of the 50 sprites.
    EXPECT_EQ(renderer->getLastStats().vertices, 200u);
    EXPECT_EQ(at(frame, 40, 10), kWhite);
    // One tinted sprite in the batch: still one draw call, each sprite in its own colour.
    shared->getChildren()[3]->setColor(Color3B{0, 255, 0});
    // Child 3 stands at x = 10 + 3 * 10 = 40 and is the one tinted; its neighbour at 50 must stay
    // white. The colour travels with the vertices, as in TexturedVertex, so a tint need not split
    // the batch.
    frame = drawFrame(shared);
    EXPECT_EQ(renderer->getLastStats().drawCalls, 1u);
    EXPECT_EQ(at(frame, 40, 10), kGreen);
    EXPECT_EQ(at(frame, 50, 10), kWhite);
    drawFrame(alternating);
    // Switching texture at each sprite costs one draw call per sprite, the opposite extreme of the
    // shared scene.
    EXPECT_EQ(renderer->getLastStats().drawCalls, 50u);

    Scene* batched = Scene::create();
    SpriteBatchNode* batch = SpriteBatchNode::create(a);
    batched->addChild(batch);
    for (int i = 0; i < 5; ++i) {
        // Taking the texture from the batch itself guarantees the match that the batch demands of
        // its children.
        Sprite* s = Sprite::createWithTexture(batch->getTexture());
        s->setPosition(20.f + i * 20.f, 40.f);
        batch->addChild(s);
    }
    {
        LogCapture log;
        // The refusal is a single log line and leaves the children as they were, which the count
        // of 5 below confirms.
        batch->addChild(Sprite::create(b));  // another texture cannot join
        EXPECT_EQ(log.count("SpriteBatchNode"), 1u);
    }
    EXPECT_EQ(batch->getChildrenCount(), 5u);
    EXPECT_EQ(batch->getChildren()[0]->getParent(), batch);
    EXPECT_EQ(static_cast<Sprite*>(batch->getChildren()[0])->getBatchNode(), batch);
    frame = drawFrame(batched);
    EXPECT_EQ(renderer->getLastStats().drawCalls, 1u);
    EXPECT_EQ(at(frame, 20, 40), kWhite);
    EXPECT_EQ(at(frame, 100, 40), kWhite);
    // The gap between the sprites at 20 and 40, which cover 16..24 and 36..44.
    EXPECT_EQ(at(frame, 30, 40), kBlack);
}

TEST_F(RendererTest, CustomCommandRunsAtItsPlaceInTheQueue) {
    Renderer* renderer = Renderer::getInstance();
    const std::string red = writePicture("red.png", tovo::test::solidImage(20, 20, kRed));
    const std::string blue = writePicture("blue.png", tovo::test::solidImage(20, 20, kBlue));
    Sprite* first = Sprite::create(red);
    Sprite* second = Sprite::create(blue);
    first->setPosition(50.f, 50.f);
    second->setPosition(50.f, 50.f);

    std::vector<std::string> seen;
    // Both sprites cover the pixel at (50, 50), so its colour at the moment of the call tells
    // which of them has been drawn so far. This also requires the renderer to draw pending sprites
    // before it runs a custom command.
    auto readCentre = [&] {
        uint8_t p[4] = {};
        glReadPixels(50, 50, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        seen.push_back(p[0] == 255 ? "red" : p[2] == 255 ? "blue" : "other");
    };
    // This test bypasses drawFrame, so it clears the frame itself. The black is what the earliest
    // reading reports as "other".
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Visiting only queues the sprite; nothing reaches the framebuffer before render(). That is
    // why a command added later can still run ahead of it.
    first->visit(*renderer, AffineTransform::identity(), 0);
    CustomCommand between;
    // The same global z as the sprites, so the command keeps its place by order of adding: after
    // first, before second.
    between.init(0.f);
    between.func = readCentre;
    renderer->addCommand(between);
    second->visit(*renderer, AffineTransform::identity(), 0);
    renderer->addCustomCommand(-1.f, readCentre);  // lower global z: runs before everything
    renderer->addCustomCommand(5.f, readCentre);   // runs last
    renderer->render();
    // The readings in the order they ran: at z -1 before any sprite, at z 0 between the two, at z
    // 5 after both.
    EXPECT_EQ(seen, (std::vector<std::string>{"other", "red", "blue"}));
    EXPECT_EQ(renderer->getQueuedCommandCount(), 0u);

    LogCapture log;
    // An empty function is refused when added, with an assertion in the log, rather than failing
    // later inside render().
    renderer->addCommand(CustomCommand{});  // no function
    EXPECT_EQ(log.assertionCount(), 1u);
    EXPECT_EQ(renderer->getQueuedCommandCount(), 0u);
}

TEST_F(RendererTest, ClipsLimitDrawingUntilPoppedAndNest) {
    Renderer* renderer = Renderer::getInstance();
    // As large as the whole design area, so any black left where it is drawn comes from a clip or
    // from the shift further down.
    LayerColor* red = LayerColor::create(kRed, 640.f, 1136.f);
    LayerColor* blue = LayerColor::create(kBlue, 20.f, 20.f);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Clips are queued like drawing and share global z 0 with the layers, so each applies to what
    // is added between its push and its pop. This one spans 100..150 on both axes.
    renderer->pushClip(0.f, Rect(100.f, 100.f, 50.f, 50.f));
    renderer->pushClip(0.f, Rect(140.f, 140.f, 100.f, 100.f));  // intersected: 140..150
    red->visit(*renderer, AffineTransform::identity(), 0);
    renderer->popClip(0.f);
    // Shifted down by 1000, the layer's top edge falls to 1136 - 1000 = 136. That tells its pixels
    // from those of the first visit, which lie at 140 and above.
    red->visit(*renderer, AffineTransform{1.f, 0.f, 0.f, 1.f, 0.f, -1000.f},
               0);  // covers 0..136 within 100..150
    renderer->popClip(0.f);
    blue->visit(*renderer, AffineTransform::identity(), 0);
    renderer->render();
    const Image frame = screenshot::readFramebuffer({0, 0, 640, 1136});
    // Only the first visit can reach this point, since the second stops at y = 136.
    EXPECT_EQ(at(frame, 145, 145), kRed);
    EXPECT_EQ(at(frame, 145, 152), kBlack);  // outside the outer clip
    EXPECT_EQ(at(frame, 120, 120), kRed);    // second layer, outer clip only
    EXPECT_EQ(at(frame, 120, 140), kBlack);  // second layer ends at 136, inner clip popped
    EXPECT_EQ(at(frame, 99, 120), kBlack);
    EXPECT_EQ(at(frame, 10, 10), kBlue);  // after both pops: unclipped
}

TEST_F(RendererTest, TexturedQuadsAndTrianglesForOtherDrawers) {
    Renderer* renderer = Renderer::getInstance();
    // In this 4x4 picture green takes u 0.5..1 and v 0..0.5, with v = 0 at the top row. The quad
    // therefore gives its lower vertices v = 0.4 and its upper ones 0.1, inside the green on all
    // sides.
    Texture2D* texture = TextureCache::getInstance()->addImage(writePicture("q.png", quadrantImage(4)));
    ASSERT_NE(texture, nullptr);
    // A quad of the top-right (green) texel region only, and an untextured white triangle.
    const TexturedVertex quad[4] = {{10, 10, 0.6f, 0.4f, kWhite},
                                    {30, 10, 0.9f, 0.4f, kWhite},
                                    {30, 30, 0.9f, 0.1f, kWhite},
                                    {10, 30, 0.6f, 0.1f, kWhite}};
    const TexturedVertex tri[3] = {{100, 10, 0, 0, kWhite}, {140, 10, 0, 0, kWhite}, {100, 50, 0, 0, kWhite}};
    const uint16_t indices[3] = {0, 1, 2};
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer->addTexturedQuads(texture, quad, 0.f);
    // With no texture the vertex colour alone is drawn, so the zero texture coordinates do not
    // matter.
    renderer->addTexturedTriangles(nullptr, tri, indices, 0.f);
    renderer->render();
    const Image frame = screenshot::readFramebuffer({0, 0, 640, 1136});
    EXPECT_EQ(at(frame, 20, 20), kGreen);
    // The triangle's slanted side runs where (x - 100) + (y - 10) = 40. This point gives 10 and is
    // inside; (135, 45) gives 70 and is outside, though within the bounding box.
    EXPECT_EQ(at(frame, 105, 15), kWhite);
    EXPECT_EQ(at(frame, 135, 45), kBlack);

    LogCapture log;
    // Index 7 points past the three vertices, and the call after it passes three vertices where
    // quads need a multiple of four. Each is refused whole, with one assertion and nothing queued.
    const uint16_t outOfRange[3] = {0, 1, 7};
    renderer->addTexturedTriangles(nullptr, tri, outOfRange, 0.f);
    renderer->addTexturedQuads(nullptr, std::span<const TexturedVertex>(tri, 3), 0.f);
    EXPECT_EQ(log.assertionCount(), 2u);
    EXPECT_EQ(renderer->getQueuedCommandCount(), 0u);
}

TEST_F(RendererTest, RenderTextureDrawsOffScreenAndShowsTheResult) {
    const std::string red = writePicture("red.png", tovo::test::solidImage(4, 4, kRed));
    RenderTexture* target = RenderTexture::create(8, 8);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getContentSize(), Size(8.f, 8.f));

    Sprite* sprite = Sprite::create(red);
    // The sprite's lower left corner goes to the target's origin, so red fills 0..4 of the 8
    // texels both ways and the blue clear shows in the rest.
    sprite->setAnchorPoint(Vec2::ZERO);
    // What is visited between this call and end() goes into the target instead of the screen.
    target->beginWithClear(0.f, 0.f, 1.f, 1.f);
    sprite->visit(*Renderer::getInstance(), AffineTransform::identity(), 0);
    target->end();
    const Image image = target->newImage();  // executes the queue
    ASSERT_EQ(image.width, 8);
    auto texel = [&](int x, int yFromBottom) {
        // Image rows run from the top, so the height is turned over: yFromBottom 1 is row 6.
        const uint8_t* p = image.pixel(x, 7 - yFromBottom);
        return Color4B{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(texel(1, 1), kRed);
    EXPECT_EQ(texel(6, 1), kBlue);
    // Red at the bottom and blue at the top would swap if the picture were read back upside down.
    EXPECT_EQ(texel(1, 6), kBlue);

    // Shown on screen the right way up; a second target draws its children itself each frame.
    Scene* root = Scene::create();
    // For a render texture the position is its lower left corner, not its centre: screen point
    // (201, 201) shows texel (1, 1) and (206, 206) shows texel (6, 6).
    target->setPosition(200.f, 200.f);
    root->addChild(target);
    RenderTexture* automatic = RenderTexture::create(8, 8);
    // No begin or end is needed here: the child is drawn over the clear colour as part of drawing
    // the frame.
    automatic->setAutoDraw(true);
    automatic->setClearColor(Color4F{0.f, 1.f, 0.f, 1.f});
    Sprite* child = Sprite::create(red);
    child->setAnchorPoint(Vec2::ZERO);
    automatic->addChild(child);
    automatic->setPosition(300.f, 200.f);
    root->addChild(automatic);
    const Image frame = drawFrame(root);
    EXPECT_EQ(at(frame, 201, 201), kRed);
    EXPECT_EQ(at(frame, 206, 206), kBlue);
    EXPECT_EQ(at(frame, 301, 201), kRed);
    EXPECT_EQ(at(frame, 306, 206), kGreen);
    EXPECT_EQ(at(frame, 250, 250), kBlack);

    LogCapture log;
    EXPECT_EQ(RenderTexture::create(0, 4), nullptr);
    // The earlier begin was already closed, so this end has no partner. It logs one line, and the
    // refused zero width above gives the other of the two counted.
    target->end();  // without begin
    EXPECT_EQ(log.count("RenderTexture"), 2u);
}

TEST_F(RendererTest, JpegPicturesDraw) {
    const std::string file =
        m_dir.write("photo.jpg", tovo::test::encodeJpeg(tovo::test::solidImage(32, 32, kGreen), 95));
    Scene* root = Scene::create();
    Sprite* sprite = Sprite::create(file);
    sprite->setPosition(100.f, 100.f);
    root->addChild(sprite);
    EXPECT_EQ(sprite->getContentSize(), Size(32.f, 32.f));
    const Image frame = drawFrame(root);
    // JPEG is lossy, so the green may come back slightly changed.
    EXPECT_PRED2(near, at(frame, 100, 100), kGreen) << ::testing::PrintToString(at(frame, 100, 100));
}

// Opaque pictures drawn untinted and unfaded overwrite what is below, without blending; everything else
// still blends (over a red layer, itself a clear).
TEST_F(RendererTest, OpaquePicturesOverwriteAndTheRestStillBlends) {
    Image cornered = tovo::test::solidImage(32, 32, kGreen);
    // A single clear texel is enough to make the whole picture count as not opaque, so it is
    // blended even though its centre is solid green.
    setPixel(cornered, 0, 0, Color4B{0, 0, 0, 0});
    const std::string green = writePicture("green.png", tovo::test::solidImage(32, 32, kGreen));
    const std::string holed = writePicture("holed.png", cornered);
    const std::string photo =
        m_dir.write("green.jpg", tovo::test::encodeJpeg(tovo::test::solidImage(32, 32, kGreen), 95));
    const Color4B yellow{255, 255, 0, 255};
    const struct {
        const char* name;
        // Refers to the path strings above, which outlive the table.
        const std::string& file;
        std::function<void(Sprite*)> setup;
        bool overwrites;
        Color4B centre;
    } cases[] = {
        {"opaque PNG", green, [](Sprite*) {}, true, kGreen},
        {"JPEG", photo, [](Sprite*) {}, true, kGreen},
        {"one transparent texel", holed, [](Sprite*) {}, false, kGreen},
        {"half opacity", green, [](Sprite* s) { s->setOpacity(128); }, false, Color4B{127, 128, 0, 255}},
        {"tinted, still opaque", green,
         [](Sprite* s) {
             // The tint scales green to 255 * 128 / 255 = 128 and leaves alpha at 255, so nothing
             // below can show through and the draw still overwrites.
             s->setColor(Color3B{0, 128, 0});
         },
         true, Color4B{0, 128, 0, 255}},
        {"additive", green, [](Sprite* s) { s->setBlendFunc(BlendFunc::ADDITIVE_PREMULTIPLIED); }, false,
         yellow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* root = Scene::create();
        // Without a size the layer covers the whole screen. Being a clear, it adds nothing to
        // opaqueDrawCalls, so the count below speaks for the sprite alone.
        root->addChild(LayerColor::create(Color4B{255, 0, 0, 255}));
        Sprite* sprite = Sprite::create(c.file);
        sprite->setPosition(100.f, 100.f);
        root->addChild(sprite);
        c.setup(sprite);
        const Image frame = drawFrame(root);
        EXPECT_PRED2(near, at(frame, 100, 100), c.centre) << ::testing::PrintToString(at(frame, 100, 100));
        EXPECT_EQ(at(frame, 150, 150), kRed) << "the layer beside the picture";
        EXPECT_EQ(Renderer::getInstance()->getLastStats().opaqueDrawCalls, c.overwrites ? 1u : 0u);
    }
    // The transparent texel shows the layer through it.
    Scene* root = Scene::create();
    root->addChild(LayerColor::create(Color4B{255, 0, 0, 255}));
    Sprite* sprite = Sprite::create(holed);
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(100.f, 100.f);
    // Nearest sampling reads the lone clear texel without mixing in its green neighbours.
    sprite->getTexture()->setAliasTexParameters();
    root->addChild(sprite);
    // The picture's row 0 is its top one: 32 rows starting at y = 100 put it at y = 131.
    EXPECT_EQ(at(drawFrame(root), 100, 131), kRed);
}

// One opaque colour over the whole screen is a clear to that colour, at its place in the order; other
// colour layers are drawn.
TEST_F(RendererTest, AnOpaqueColourOverTheWholeScreenIsAClear) {
    const std::string green = writePicture("green.png", tovo::test::solidImage(32, 32, kGreen));
    // Taken from the director because the layer has to cover the screen fully; the last case is
    // one unit short in height and is drawn as an ordinary layer.
    const Size screen = Director::getInstance()->getWinSize();
    const struct {
        const char* name;
        Color4B layer;
        Size size;
        bool spriteFirst;
        bool clears;
        Color4B centre;  // where the sprite is
        // For the translucent layer, 128 * 128 / 255 gives about 64 of red. Over the green sprite
        // 255 * 127 / 255 = 127 of green remains; beside it there is only black to add.
        Color4B corner;  // beside it
    } cases[] = {
        {"opaque, whole screen", kRed, screen, false, true, kGreen, kRed},
        {"drawn over a sprite", kRed, screen, true, true, kRed, kRed},
        {"translucent, over a sprite", Color4B{128, 0, 0, 128}, screen, true, false, Color4B{64, 127, 0, 255},
         Color4B{64, 0, 0, 255}},
        {"smaller than the screen", kRed, Size(screen.width, screen.height - 1), false, false, kGreen, kRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene* root = Scene::create();
        Sprite* sprite = Sprite::create(green);
        sprite->setPosition(100.f, 100.f);
        LayerColor* layer = LayerColor::create(c.layer, c.size.width, c.size.height);
        // The casts give both branches one type, as Sprite* and LayerColor* do not convert to each
        // other.
        root->addChild(c.spriteFirst ? static_cast<Node*>(sprite) : layer);
        root->addChild(c.spriteFirst ? static_cast<Node*>(layer) : sprite);
        const Image frame = drawFrame(root);
        const Renderer::Stats& stats = Renderer::getInstance()->getLastStats();
        EXPECT_EQ(stats.screenClears, c.clears ? 1u : 0u);
        // A clear is not counted as a draw call, so one is left for the sprite, even where the
        // clear then hides it. A layer that is really drawn makes two.
        EXPECT_EQ(stats.drawCalls, c.clears ? 1u : 2u);
        EXPECT_PRED2(near, at(frame, 100, 100), c.centre) << ::testing::PrintToString(at(frame, 100, 100));
        EXPECT_PRED2(near, at(frame, 300, 300), c.corner) << ::testing::PrintToString(at(frame, 300, 300));
    }
}

TEST_F(RendererTest, MissingOrBrokenPicturesGiveEmptySpritesThatDrawNothing) {
    // The PNG signature with no valid data after it, so the file exists but cannot be decoded.
    const std::string broken = m_dir.write("broken.png", "\x89PNG\r\n\x1a\n garbage");
    const std::string names[] = {m_dir.file("missing.png"), broken, std::string()};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        LogCapture log;
        Sprite* sprite = Sprite::create(name);
        // A failed picture still yields a sprite, so callers can position it and add it to a scene
        // without a null check.
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getTexture(), nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size::ZERO);
        EXPECT_EQ(log.lines().size(), 1u);
        if (!name.empty()) {
            // The log line must name the file; the part after the last slash is enough to find it.
            // An empty name has nothing to look for and is checked by the line count alone.
            EXPECT_EQ(log.count(name.substr(name.find_last_of('/') + 1)), 1u);
        }
        Scene* root = Scene::create();
        sprite->setPosition(100.f, 100.f);
        root->addChild(sprite);
        const Image frame = drawFrame(root);
        EXPECT_EQ(at(frame, 100, 100), kBlack);
        EXPECT_EQ(Renderer::getInstance()->getLastStats().drawCalls, 0u);
    }
}

// Without a GL context (this test's own process, as ctest runs it) the picture waits to be drawn; with one
// (left by an earlier test of the same process) it is uploaded as it is made.
TEST(SpriteWithoutDrawing, SizesComeFromThePictureAndItGoesToGlAtOnceOnlyWithAContext) {
    tovo::test::TempDir dir;
    const std::string file = dir.write("tall.png", encodePNG(tovo::test::solidImage(12, 30, kRed)));
    Sprite* sprite = Sprite::create(file);
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(12.f, 30.f));
    // The GL name stays 0 until the picture is uploaded. Comparing with isAlive() makes the check
    // hold both with and without a context.
    EXPECT_EQ(sprite->getTexture()->getName() != 0u, glcontext::isAlive());
    sprite->setScale(2.f);
    // Scaling enlarges the bounding box, 12x30 to 24x60, while the content size keeps to the
    // picture.
    EXPECT_EQ(sprite->getBoundingBox().size, Size(24.f, 60.f));
    // There is no fixture here to clean up, so the test empties the cache and the pool itself. The
    // sprite must not be used after this.
    TextureCache::getInstance()->removeAllTextures();
    AutoreleasePool::getInstance().clear();
}

namespace {

TEST_F(RendererTest, WarmUpLeavesTheScreenAsItWasAndTheNextFrameDrawsAsBefore) {
    const std::string picture = writePicture("split.png", splitImage(40, 40, kRed, kGreen));
    // Builds the same scene anew for each frame, so any difference between the frames comes from
    // the warm-up.
    auto build = [&] {
        Scene* root = Scene::create();
        Sprite* sprite = Sprite::create(picture);
        sprite->setPosition(20.f, 20.f);  // over the corner the warm-up draws into
        root->addChild(sprite);
        Sprite* tinted = Sprite::create(picture);
        // A tinted sprite beside the plain one lets the comparison catch a colour disturbed by the
        // warm-up as well.
        tinted->setColor(Color3B{0, 0, 255});
        tinted->setPosition(100.f, 100.f);
        root->addChild(tinted);
        return root;
    };
    const Image before = drawFrame(build());

    Renderer::getInstance()->warmUp();
    // Read without drawing again, so it shows what the warm-up itself left on the screen. The
    // frame drawn after it then checks that later drawing is unaffected too.
    const Image untouched = screenshot::readFramebuffer(Renderer::getInstance()->screenViewport());
    EXPECT_EQ(untouched.pixels, before.pixels);
    EXPECT_EQ(drawFrame(build()).pixels, before.pixels);

    // With commands queued it waits for them: nothing is drawn or dropped.
    Renderer* renderer = Renderer::getInstance();
    renderer->addCustomCommand(0.f, [] {});
    renderer->warmUp();
    EXPECT_EQ(renderer->getQueuedCommandCount(), 1u);
    // Drops the placeholder command, so the test ends with an empty queue.
    renderer->discardQueue();
}

}  // namespace
