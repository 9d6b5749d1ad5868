// Scheduled callbacks in virtual time: exact firing frames, intervals, pause and resume, and changes
// made from inside a callback.
#include "tests/platform/engine/core/CoreFixture.h"

#include "engine/base/Log.h"
#include "engine/core/Scheduler.h"

using namespace eng;
using tovo::test::RunningSceneTest;

namespace {

// Adds nothing to the running-scene fixture; it gives these tests a suite name of their own.
class SchedulerTest : public RunningSceneTest {};

}  // namespace

TEST_F(SchedulerTest, OneShotDelaysFireOnTheExactFrame) {
    struct Case {
        float delay;
        uint64_t frame;
    };
    // A frame is 1/30 s, so 20 s is frame 600 and 275 s is frame 8250. The long delay would show
    // rounding errors that pile up. A delay of zero does not fire on the spot but in the next
    // update.
    const Case cases[] = {{20.f, 600}, {0.1f, 3}, {1.f / 30.f, 1}, {0.f, 1}, {275.f, 8250}};
    std::vector<uint64_t> fired(std::size(cases), 0);
    // Every delay gets a new node because all use the key "once", and a key can stand for one
    // callback per target. The index is captured by value, since the loop variable is gone when
    // the callbacks run.
    for (size_t i = 0; i < std::size(cases); ++i)
        node()->scheduleOnce([&, i](float) { fired[i] = frame(); }, cases[i].delay, "once");
    frames(8300);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(fired[i], cases[i].frame) << "delay " << cases[i].delay;
}

TEST_F(SchedulerTest, PerFrameAndIntervalCallbacksGetTheElapsedSeconds) {
    std::vector<float> perFrame, everyTenth;
    Node* n = node();
    n->schedule([&](float dt) { perFrame.push_back(dt); }, "frame");
    n->schedule([&](float dt) { everyTenth.push_back(dt); }, 0.1f, "tenth");
    // 300 frames are 10 s: 300 per-frame calls, and 10 / 0.1 = 100 for the interval.
    frames(300);
    ASSERT_EQ(perFrame.size(), 300u);
    EXPECT_FLOAT_EQ(perFrame.front(), 1.f / 30.f);
    EXPECT_EQ(everyTenth.size(), 100u);  // no drift over 10 s
    EXPECT_NEAR(everyTenth.back(), 0.1f, 1e-4f);

    struct Updating : Node {
        int updates = 0;
        void update(float) override { ++updates; }
    };
    auto* u = new Updating();
    // There is no create function to do this, so the creation reference is handed to the pool here
    // and the scene is left as the owner.
    u->autorelease();
    m_scene->addChild(u);
    u->scheduleUpdate();
    frames(5);
    u->unscheduleUpdate();
    frames(5);
    EXPECT_EQ(u->updates, 5);
}

TEST_F(SchedulerTest, PausedTargetsFreezeAndResumeWhereTheyStood) {
    Node* n = node();
    uint64_t firedAt = 0;
    n->scheduleOnce([&](float) { firedAt = frame(); }, 1.f, "once");
    frames(15);
    n->pause();
    // The pause is far longer than the half second still to go, so a delay that kept counting
    // would fire in here.
    frames(300);
    EXPECT_EQ(firedAt, 0u);
    n->resume();
    frames(30);
    EXPECT_EQ(firedAt, 330u);  // 15 frames before the pause + 15 after

    // Scheduled while paused: waits for resume.
    int calls = 0;
    n->pause();
    n->schedule([&](float) { ++calls; }, "tick");
    frames(3);
    EXPECT_EQ(calls, 0);
    n->resume();
    frames(3);
    EXPECT_EQ(calls, 3);
}

TEST_F(SchedulerTest, CallbacksMayScheduleUnscheduleAndDestroyDuringTheUpdate) {
    Node* a = node();
    Node* b = node();
    std::vector<std::string> calls;
    // a is scheduled before b and so runs first within an update. That lets it cancel b's callback
    // before its turn in the same frame.
    a->schedule(
        [&](float) {
            calls.push_back("a");
            b->unschedule("b");                                          // later in this update: skipped
            a->schedule([&](float) { calls.push_back("new"); }, "new");  // first runs next update
            a->unschedule("a");                                          // itself
        },
        "a");
    b->schedule([&](float) { calls.push_back("b"); }, "b");
    frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "new"}));

    // A callback that removes (and so destroys) its own node, and one that reschedules its own key.
    Node* doomed = node();
    doomed->schedule([doomed](float) { doomed->removeFromParent(); }, "doom");
    int rescheduled = 0;
    Node* again = node();
    // The callback has to name itself to be scheduled again, so it lives in a variable captured by
    // reference. That variable must outlast the frames run below.
    std::function<void(float)> self = [&](float) {
        ++rescheduled;
        // A callback scheduled during an update waits for the next one, so three frames give three
        // calls. If it ran in the same update, this would never finish.
        again->scheduleOnce(self, 0.f, "again");
    };
    again->scheduleOnce(self, 0.f, "again");
    frames(3);
    // Four nodes were made in this test: a, b, doomed and again. Doomed removed itself, which
    // leaves three.
    EXPECT_EQ(m_scene->getChildrenCount(), 3u);
    EXPECT_EQ(rescheduled, 3);
}

TEST_F(SchedulerTest, SchedulingAnExistingKeyReplacesItAndBadArgumentsAreRefused) {
    Node* n = node();
    int first = 0, second = 0;
    n->schedule([&](float) { ++first; }, "tick");
    // Same target and same key: this takes the place of the first callback, which must not run
    // even once.
    n->schedule([&](float) { ++second; }, "tick");
    frames(2);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
    EXPECT_TRUE(n->isScheduled("tick"));
    n->unscheduleAllCallbacks();
    EXPECT_FALSE(n->isScheduled("tick"));

    LogCapture log;
    // An empty function and a null target are both refused with a logged assertion, and the test
    // goes on past them.
    director()->getScheduler()->schedule({}, n, 0.f, false, "empty");
    director()->getScheduler()->schedule([](float) {}, nullptr, 0.f, false, "no target");
    EXPECT_EQ(log.assertionCount(), 2u);
}
