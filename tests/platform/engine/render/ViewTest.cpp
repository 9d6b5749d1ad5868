// The headless SDL view: design resolution on a real GL surface, drawing only requested frames in
// virtual time, the frame-statistics overlay, and tilt samples from the frame loop.
#include "RenderTestSupport.h"

#include "engine/base/Log.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/render/GLFrameRenderer.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"

#include <vector>

using namespace eng;
using tovo::test::GLTest;

class ViewTest : public GLTest {};

TEST_F(ViewTest, HeadlessViewHasAGlContextAndTheFixedWidthDesign) {
    SDLGLView* view = tovo::test::sharedHeadlessView();
    EXPECT_TRUE(view->isHeadless());
    EXPECT_TRUE(view->isOpenGLReady());
    EXPECT_EQ(view->getDrawableSize(), Size(640.f, 1136.f));
    EXPECT_EQ(Director::getInstance()->getWinSize(), Size(640.f, 1136.f));
    EXPECT_EQ(Director::getInstance()->getVisibleSize(), Size(640.f, 1136.f));
    // The viewport is in pixels and equals the design size, so under this set-up one design unit
    // is one pixel.
    const Viewport screen = Renderer::getInstance()->screenViewport();
    EXPECT_EQ(screen, (Viewport{0, 0, 640, 1136}));
}

TEST_F(ViewTest, ASecondViewIsRefusedAndTheFirstKeepsDrawing) {
    // Both ways of creating a view must refuse while one exists, each with a single log line.
    for (bool windowed : {false, true}) {
        LogCapture log;
        SDLGLView* second = windowed ? SDLGLView::createWindowed("second", Rect(0, 0, 320, 480))
                                     : SDLGLView::createHeadless("second", Size(320, 480));
        EXPECT_EQ(second, nullptr);
        EXPECT_EQ(log.count("SDLGLView"), 1u);
    }
    // Drawing after the refusals shows that the failed attempts left the first view's GL context
    // usable.
    Scene* root = Scene::create();
    root->addChild(LayerColor::create(Color4B{0, 0, 255, 255}, 10.f, 10.f));
    EXPECT_EQ(at(drawFrame(root), 5, 5), (Color4B{0, 0, 255, 255}));

    LogCapture log;
    // A view already exists here too, yet the line must name the size as the fault.
    EXPECT_EQ(SDLGLView::createHeadless("bad", Size(0.f, 100.f)), nullptr);
    EXPECT_EQ(log.count("invalid frame size"), 1u);
}

TEST_F(ViewTest, DesignAreaSpansTheFrameWidth) {
    // A wider design maps to the same frame: 320 design units across 640 pixels, 568 up.
    SDLGLView* view = tovo::test::sharedHeadlessView();
    // The frame stays 640 pixels wide, so the scale is 640 / 320 = 2 and the visible height is
    // 1136 / 2 = 568 units.
    view->setDesignResolutionSize(320.f, 568.f, ResolutionPolicy::FIXED_WIDTH);
    EXPECT_EQ(Director::getInstance()->getWinSize(), Size(320.f, 568.f));
    Scene* root = Scene::create();
    LayerColor* top = LayerColor::create(Color4B{0, 255, 0, 255}, 320.f, 10.f);
    top->setPosition(0.f, 558.f);  // the top ten design units
    root->addChild(top);
    const Image frame = drawFrame(root);
    // The bar's units 558..568 become pixels 1116..1136. Rows 1130 and 1117 are inside it and 1110
    // is below it; x 635 shows that it reaches the right side as well.
    EXPECT_EQ(at(frame, 5, 1130), (Color4B{0, 255, 0, 255}));
    EXPECT_EQ(at(frame, 635, 1117), (Color4B{0, 255, 0, 255}));
    EXPECT_EQ(at(frame, 5, 1110), (Color4B{0, 0, 0, 255}));
}

TEST_F(ViewTest, VirtualTimeDrawsOnlyRequestedFrames) {
    Director* director = Director::getInstance();
    director->setAnimationInterval(1.0 / 30.0);
    director->setDrawEveryFrame(false);
    director->runWithScene(Scene::create());
    GLFrameRenderer* frames = GLFrameRenderer::getInstance();
    // The renderer is shared and may have drawn before, so the test compares against this starting
    // count.
    const uint64_t before = frames->getFramesDrawn();
    // Ten seconds at 30 frames a second are about 300 frames of the loop, and none of them may
    // draw.
    director->runFor(10.0);
    EXPECT_EQ(frames->getFramesDrawn(), before);
    // One request pays for one drawn frame: of the next three frames a single one draws.
    director->requestDraw();
    director->runFrames(3);
    EXPECT_EQ(frames->getFramesDrawn(), before + 1);
    // Now each of the three frames draws, which gives 1 + 3 = 4 since the start.
    director->setDrawEveryFrame(true);
    director->runFrames(3);
    EXPECT_EQ(frames->getFramesDrawn(), before + 4);
}

TEST_F(ViewTest, FrameStatisticsOverlayCanBeSwitchedOff) {
    Scene* root = Scene::create();
    // Counts pixels with some red in the bottom-left 300x40 corner. The root is empty, so lit
    // pixels there can come only from the overlay.
    auto litInCorner = [&] {
        const Image frame = drawFrame(root);
        int lit = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 300; ++x) lit += at(frame, x, y).r > 0;
        }
        return lit;
    };
    Director::getInstance()->setDisplayStats(true);
    // A loose lower bound, so the test does not depend on the exact text or glyph shapes.
    EXPECT_GT(litInCorner(), 50);
    Director::getInstance()->setDisplayStats(false);
    EXPECT_EQ(litInCorner(), 0);
}

TEST_F(ViewTest, HeldArrowKeysTiltOncePerFrameOnTheDirectorsClock) {
    Director* director = Director::getInstance();
    director->runWithScene(Scene::create());
    EventDispatcher* events = director->getEventDispatcher();
    std::vector<Acceleration> samples;
    events->addEventListenerWithFixedPriority(
        EventListenerAcceleration::create([&](Acceleration* a, Event*) { samples.push_back(*a); }), 1);
    // Queues a key event as SDL would deliver it; it takes effect when a later frame reads the
    // queue. SDL_PushEvent answers 1 when the event was queued, 0 when it was filtered out and a
    // negative number on error.
    auto pushKey = [](Uint32 type, SDL_Keycode sym) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };

    // The accelerometer off: the key is remembered, nothing is sent.
    pushKey(SDL_KEYDOWN, SDLK_RIGHT);
    // These frames take the key event off the queue, so the samples below can come only from the
    // remembered state.
    director->runFrames(3);
    EXPECT_TRUE(samples.empty());

    // Switched on with Right already held: one sample a frame, stamped with the frame's clock time.
    events->setAccelerometerEnabled(true);
    // Read before the frames run, because the first sample carries the time at which its frame
    // starts.
    const double start = director->getTotalTime();
    const double interval = director->getAnimationInterval();
    director->runFrames(5);
    ASSERT_EQ(samples.size(), 5u);
    for (size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(samples[i].x, SDLInput::kTilt);
        EXPECT_DOUBLE_EQ(samples[i].y, 0.0);
        // Sample i belongs to start + i * interval: the first is stamped with start itself, the
        // fifth with start plus four intervals.
        EXPECT_NEAR(samples[i].timestamp, start + static_cast<double>(i) * interval, 1e-9);
    }

    pushKey(SDL_KEYUP, SDLK_RIGHT);
    director->runFrames(2);
    // Letting go does not stop the samples: 5 + 2 = 7, the new ones without sideways tilt and with
    // z at -1.
    ASSERT_EQ(samples.size(), 7u);
    EXPECT_DOUBLE_EQ(samples[5].x, 0.0);
    EXPECT_DOUBLE_EQ(samples[6].x, 0.0);
    EXPECT_DOUBLE_EQ(samples[6].z, -1.0);

    events->setAccelerometerEnabled(false);
    director->runFrames(2);
    EXPECT_EQ(samples.size(), 7u);
}
