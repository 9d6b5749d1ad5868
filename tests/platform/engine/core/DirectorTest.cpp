// The director: plain and cross-faded scene changes with their call order and lifetimes, stopped
// frames, frame listeners, ending, the clocks, the drawing policy and the design resolution.
#include "tests/platform/engine/core/CoreFixture.h"

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Application.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Transition.h"

#include <chrono>

using namespace eng;
using tovo::test::CoreTest;
using tovo::test::Journal;
using tovo::test::TracedLayer;

namespace {

using Calls = std::vector<std::string>;

Scene* sceneWith(Node* level) {
    auto* scene = Scene::create();
    scene->addChild(level);
    return scene;
}

// Draws by visiting the scene into a recorder.
class RecordingRenderer : public FrameRenderer {
public:
    // A fresh recorder per call gives each drawn frame its own entry, empty if no node drew, so
    // frames.size() counts the frames drawn.
    void renderFrame(Node* scene) override {
        tovo::test::DrawRecorder renderer;
        scene->visit(renderer, AffineTransform::identity(), 0);
        frames.push_back(renderer.drawn);
    }
    std::vector<std::vector<std::string>> frames;
};

}  // namespace

TEST_F(CoreTest, PlainReplaceExitsTheOldSceneBeforeTheNewOneEnters) {
    runTracedLevel("a", journal);
    EXPECT_EQ(journal.take(), (Calls{"a.enter", "a.enterDone"}));

    director()->replaceScene(sceneWith(TracedLayer::create("b", &journal)));
    EXPECT_TRUE(journal.take().empty());  // performed at the start of the next frame
    director()->mainLoop();
    // The old scene has gone through cleanup before the new one enters, but its layer is destroyed
    // last, after b has fully entered.
    EXPECT_EQ(journal.take(),
              (Calls{"a.exitStart", "a.exit", "a.cleanup", "b.enter", "b.enterDone", "a.dtor"}));
}

TEST_F(CoreTest, CrossFadeKeepsBothScenesAliveAndCallsEachStepAtItsEdge) {
    trace::Capture trace;
    runTracedLevel("a", journal);
    // This plain pointer stays good during the fade because the transition keeps the outgoing
    // scene alive. It must not be used once the fade is over.
    Scene* outgoing = director()->getRunningScene();
    journal.take();

    Scene* incoming = sceneWith(TracedLayer::create("b", &journal));
    director()->replaceScene(TransitionCrossFade::create(0.5f, incoming));
    // This frame starts the transition and is also the first of the 15 that 0.5 s takes at 30 fps.
    // b has entered but gets its enterDone only when the fade ends.
    director()->mainLoop();
    EXPECT_EQ(journal.take(), (Calls{"a.exitStart", "b.enter"}));
    EXPECT_NE(dynamic_cast<TransitionCrossFade*>(director()->getRunningScene()), nullptr);

    frames(6);  // 7 of 15 frames: half faded
    EXPECT_TRUE(journal.take().empty());
    // The fade is linear: after 7 of 15 frames the incoming scene has 255 * 7 / 15 = 119 and the
    // outgoing one 255 * 8 / 15 = 136.
    EXPECT_NEAR(outgoing->getDisplayedOpacity(), 136, 1);
    EXPECT_NEAR(incoming->getDisplayedOpacity(), 119, 1);
    EXPECT_EQ(incoming->getChildren().front()->getDisplayedOpacity(), incoming->getDisplayedOpacity());

    frames(7);
    EXPECT_TRUE(journal.take().empty());
    frames(1);  // the 15th frame: 0.5 s
    EXPECT_EQ(journal.take(), (Calls{"a.exit", "a.cleanup", "b.enterDone", "a.dtor"}));
    EXPECT_EQ(director()->getRunningScene(), incoming);
    EXPECT_EQ(incoming->getDisplayedOpacity(), 255);

    // The capture was opened before runTracedLevel, so the first event is the plain start of a and
    // the second the cross-fade. The incoming scene taking over at the end adds no third.
    const auto replaces = trace.ofKind("scene.replace");
    ASSERT_EQ(replaces.size(), 2u);
    EXPECT_NE(replaces[0].find("\"transition\":false"), std::string::npos);
    EXPECT_NE(replaces[1].find("\"transition\":true"), std::string::npos);
}

TEST_F(CoreTest, TheTransitionDrawsTheOutgoingSceneUnderTheIncomingOne) {
    RecordingRenderer renderer;
    director()->setFrameRenderer(&renderer);
    director()->setDrawEveryFrame(true);
    runTracedLevel("a", journal);
    director()->replaceScene(
        TransitionCrossFade::create(0.5f, sceneWith(TracedLayer::create("b", &journal))));
    // One frame shows a alone and 15 belong to the fade: 1 + 1 + 14 = 16 recordings. Index 1 is
    // the fade's first frame, with a drawn before b, and index 15 its last, in which b has already
    // taken over.
    frames(1);
    frames(14);
    ASSERT_EQ(renderer.frames.size(), 16u);
    EXPECT_EQ(renderer.frames[0], (Calls{"a"}));
    EXPECT_EQ(renderer.frames[1], (Calls{"a", "b"}));
    EXPECT_EQ(renderer.frames[15], (Calls{"b"}));
}

TEST_F(CoreTest, ReplaceFromACallbackWaitsForTheNextFrameAndAChangeDuringAFadeFinishesItFirst) {
    TracedLayer* a = runTracedLevel("a", journal);
    journal.take();
    // A delay of 0 fires in the next frame's update. That frame has by then passed the point where
    // pending scene changes are performed, so the journal stays empty until the frame after.
    a->scheduleOnce(
        [&](float) {
            director()->replaceScene(
                TransitionCrossFade::create(0.5f, sceneWith(TracedLayer::create("b", &journal))));
        },
        0.f, "leave");
    frames(1);
    EXPECT_TRUE(journal.take().empty());
    frames(1);
    EXPECT_EQ(journal.take(), (Calls{"a.exitStart", "b.enter"}));

    frames(5);
    // The fade is 6 of 15 frames in at this point. The next frame completes it at once and only
    // then changes to c, so b still gets its enterDone before its exitStart.
    director()->replaceScene(sceneWith(TracedLayer::create("c", &journal)));
    frames(1);
    EXPECT_EQ(journal.take(), (Calls{"a.exit", "a.cleanup", "b.enterDone", "a.dtor", "b.exitStart", "b.exit",
                                     "b.cleanup", "c.enter", "c.enterDone", "b.dtor"}));

    LogCapture log;
    director()->replaceScene(nullptr);
    EXPECT_EQ(log.assertionCount(), 1u);
}

TEST_F(CoreTest, StoppedFramesFreezeTimersActionsAndSceneChangesButNotTheClockOrListeners) {
    TracedLayer* a = runTracedLevel("a", journal);
    int ticks = 0, listened = 0;
    a->schedule([&](float) { ++ticks; }, "tick");
    a->runAction(ScaleTo::create(1.f, 2.f));
    director()->addFrameListener([&](double) { ++listened; });
    // 15 frames are 0.5 s, half of the one-second action, which takes the scale from 1 to 1.5. The
    // 300 stopped frames add 300 / 30 = 10 s to the clock and bring the listener to 15 + 300 = 315
    // calls.
    frames(15);
    director()->stopAnimation();
    EXPECT_FALSE(director()->isAnimating());
    director()->replaceScene(sceneWith(TracedLayer::create("b", &journal)));
    const double clock = director()->getTotalTime();
    frames(300);
    EXPECT_EQ(ticks, 15);
    EXPECT_NEAR(a->getScale(), 1.5f, 1e-4);
    EXPECT_EQ(listened, 315);
    EXPECT_NEAR(director()->getTotalTime(), clock + 10.0, 1e-9);
    EXPECT_EQ(director()->getRunningScene(), a->getParent());

    director()->startAnimation();
    journal.take();
    // The pending change removes a's scene, so an extra reference keeps the layer alive past it.
    // Five calls are journaled, a's three on leaving and b's two on entering, with no a.dtor among
    // them.
    a->retain();
    frames(1);
    EXPECT_EQ(ticks, 15);  // the pending change ran first: a is off stage
    EXPECT_EQ(journal.take().size(), 5u);
    a->release();
}

TEST_F(CoreTest, FrameListenersRunOncePerFrameAfterTheUpdate) {
    struct Counter : Node {
        int updates = 0;
        void update(float) override { ++updates; }
    };
    auto* scene = Scene::create();
    runScene(scene);
    auto* counter = new Counter();
    counter->autorelease();
    scene->addChild(counter);
    counter->scheduleUpdate();

    std::vector<int> seen;
    std::vector<double> dts;
    int second = 0;
    int secondId = 0;
    const int firstId = director()->addFrameListener([&](double dt) {
        seen.push_back(counter->updates);
        dts.push_back(dt);
        // A listener added during the round of frame 2 is not called in that round, and one
        // removed in frame 5 by an earlier listener loses its turn in the same round.
        if (seen.size() == 2) secondId = director()->addFrameListener([&](double) { ++second; });
        if (seen.size() == 5) director()->removeFrameListener(secondId);
    });
    frames(5);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_DOUBLE_EQ(dts.front(), 1.0 / 30.0);
    EXPECT_EQ(second, 2);  // frames 3 and 4
    director()->removeFrameListener(firstId);
    frames(1);
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(CoreTest, EndTearsTheSceneDownAtTheNextFrameAndStopsFrames) {
    runTracedLevel("a", journal);
    journal.take();
    int listened = 0;
    director()->addFrameListener([&](double) { ++listened; });
    // end() marks the director as ended at once but leaves the scene to the next frame. Not even
    // that frame calls the listener, so listened stays 0.
    director()->end();
    EXPECT_TRUE(director()->isEnded());
    EXPECT_TRUE(journal.take().empty());
    frames(5);
    EXPECT_EQ(journal.take(), (Calls{"a.exitStart", "a.exit", "a.cleanup", "a.dtor"}));
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_TRUE(director()->getOpenGLView()->windowShouldClose());
    EXPECT_EQ(listened, 0);
}

TEST_F(CoreTest, VirtualClockAdvancesOneIntervalPerFrameAndFeedsTheTrace) {
    trace::Capture trace;
    const auto start = std::chrono::steady_clock::now();
    // Paced in real time these frames would take 100 s, so finishing within 30 s shows that the
    // virtual clock does not wait.
    director()->runFor(100.0);  // 3000 frames, no sleeping
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(director()->getTotalFrames(), 3000u);
    EXPECT_NEAR(director()->getTotalTime(), 100.0, 1e-9);
    trace::Event("probe");
    ASSERT_EQ(trace.ofKind("probe").size(), 1u);
    EXPECT_NE(trace.ofKind("probe")[0].find("\"t\":100"), std::string::npos) << trace.ofKind("probe")[0];

    LogCapture log;
    director()->setAnimationInterval(0.0);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 30.0);
}

TEST_F(CoreTest, RealClockPacesFramesAtTheInterval) {
    director()->setClockMode(ClockMode::Real);
    director()->setAnimationInterval(0.01);
    const auto start = std::chrono::steady_clock::now();
    frames(6);
    // Six frames have five gaps of 10 ms between them, hence at least 50 ms. There is no upper
    // bound, because a busy machine may take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_GT(director()->getTotalTime(), 0.0);
}

TEST_F(CoreTest, FramesAreDrawnEveryFrameOrOnlyWhenAskedFor) {
    RecordingRenderer renderer;
    director()->setFrameRenderer(&renderer);
    runScene(Scene::create());
    frames(5);
    EXPECT_EQ(renderer.frames.size(), 0u);
    // One request pays for one drawing, so only one of the three frames is drawn.
    director()->requestDraw();
    frames(3);
    EXPECT_EQ(renderer.frames.size(), 1u);
    const int id = director()->addFrameListener([](double) { director()->requestDraw(); });
    frames(2);
    EXPECT_EQ(renderer.frames.size(), 3u);  // asked from a listener: drawn the same frame
    director()->removeFrameListener(id);
    director()->setDrawEveryFrame(true);
    frames(4);
    EXPECT_EQ(renderer.frames.size(), 7u);
    director()->stopAnimation();
    frames(4);
    EXPECT_EQ(renderer.frames.size(), 7u);
}

TEST_F(CoreTest, FixedWidthDesignResolutionAndFramePointConversion) {
    struct Case {
        Size frame;
        Size design;
        float scale;
    };
    // The scale is the frame width / 640, and the design height is the frame height / scale,
    // rounded up. For 750x1334 the scale is 1.171875 and 1334 / 1.171875 = 1138.35, which gives
    // 1139.
    const Case cases[] = {
        {{1080, 1920}, {640, 1138}, 1.6875f},
        {{640, 1136}, {640, 1136}, 1.f},
        {{750, 1334}, {640, 1139}, 750.f / 640.f},
        {{1536, 2048}, {640, 854}, 2.4f},
        {{320, 480}, {640, 960}, 0.5f},
    };
    for (const auto& c : cases) {
        auto* view = HeadlessGLView::create("t", c.frame);
        view->setDesignResolutionSize(640, 1136, ResolutionPolicy::FIXED_WIDTH);
        EXPECT_EQ(view->getDesignResolutionSize(), c.design) << c.frame.width << "x" << c.frame.height;
        EXPECT_EQ(view->getVisibleSize(), c.design);
        EXPECT_EQ(view->getVisibleOrigin(), Vec2::ZERO);
        EXPECT_FLOAT_EQ(view->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(view->getScaleY(), c.scale);
    }

    auto* view = HeadlessGLView::create("t", {1080, 1920});
    view->setDesignResolutionSize(640, 1136, ResolutionPolicy::FIXED_WIDTH);
    EXPECT_EQ(view->convertFrameToDesign({0, 1920}), Vec2(0, 0));  // bottom left
    EXPECT_EQ(view->convertFrameToDesign({1080, 0}).x, 640.f);
    // The conversion uses the exact scale, not the rounded design height: (1920 - 960) / 1.6875 =
    // 568.889, where half of 1138 would be 569.
    EXPECT_NEAR(view->convertFrameToDesign({540, 960}).y, 568.889f, 1e-3);

    director()->setOpenGLView(view);
    EXPECT_EQ(director()->getWinSize(), Size(640, 1138));
    EXPECT_EQ(Scene::create()->getContentSize(), Size(640, 1138));

    LogCapture log;
    view->setDesignResolutionSize(0, 1136, ResolutionPolicy::FIXED_WIDTH);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(view->getDesignResolutionSize(), Size(640, 1138));

    director()->setContentScaleFactor(1.9406172f);
    EXPECT_EQ(director()->getContentScaleFactor(), 1.9406172f);
}

namespace {

// Launches a scene that ends the app after `seconds`; records the calls the base makes.
class TestApp : public Application {
public:
    TestApp(bool launches, double seconds) : m_launches(launches), m_seconds(seconds) {}
    void initGLContextAttrs() override {
        calls.push_back("attrs");
        GLView::setGLContextAttrs(GLContextAttrs{8, 8, 8, 8, 24, 8});
    }
    bool applicationDidFinishLaunching() override {
        calls.push_back("launched");
        if (!m_launches) return false;
        auto* scene = Scene::create();
        scene->scheduleOnce([](float) { Director::getInstance()->end(); }, static_cast<float>(m_seconds),
                            "quit");
        Director::getInstance()->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    std::vector<std::string> calls;

private:
    bool m_launches;
    double m_seconds;
};

}  // namespace

TEST_F(CoreTest, ApplicationRunsFramesUntilTheDirectorEnds) {
    {
        // The app runs on the fixture's director, whose interval of 1/30 s makes 2.0 s come to 60
        // frames.
        TestApp app(true, 2.0);
        EXPECT_EQ(Application::getInstance(), &app);
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(app.calls, (std::vector<std::string>{"attrs", "launched"}));
        EXPECT_EQ(director()->getTotalFrames(), 60u);  // the scene starts in frame 1, which counts
        EXPECT_EQ(director()->getRunningScene(), nullptr);
        EXPECT_EQ(GLView::getGLContextAttrs().stencilBits, 8);
    }
    // The block above ended the app's life, which clears the instance. This check has to come
    // before the next app is made, since an app registers itself when constructed.
    EXPECT_EQ(Application::getInstance(), nullptr);

    TestApp failing(false, 0.0);
    EXPECT_EQ(failing.run(), 1);
}
