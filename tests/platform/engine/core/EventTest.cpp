// Event dispatch: touch priority by drawing order, claiming and swallowing, listeners and nodes removed
// during dispatch, fixed priorities, keyboard and the accelerometer switch.
#include "tests/platform/engine/core/CoreFixture.h"

#include "engine/base/Log.h"
#include "engine/core/ActionInstant.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Transition.h"

using namespace eng;
using tovo::test::CoreTest;

namespace {

using Calls = std::vector<std::string>;

// Keeps a scene running before a test starts, because nodes outside the running scene get no
// touches. Listeners made by touchable() and listen() append to m_calls, which the tests read and
// empty through take().
class EventTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        m_scene = Scene::create();
        runScene(m_scene);
    }
    static EventDispatcher* dispatcher() { return director()->getEventDispatcher(); }

    // A node under `parent` whose touch listener records "name.phase" and answers `claim` on began.
    EventListenerTouchOneByOne* touchable(Node* parent, const std::string& name, int z, bool claim,
                                          bool swallow) {
        auto* node = Node::create();
        node->setName(name);
        parent->addChild(node, z);
        return listen(node, name, claim, swallow);
    }
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claim, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // Answering true makes this listener a claimer, which gets the touch's later phases and,
        // with swallowing on, keeps the touch from listeners further back. The name is captured by
        // value because the listener outlives this call.
        l->onTouchBegan = [this, name, claim](Touch*, Event* e) {
            m_calls.push_back(name + ".began@" +
                              (e->getCurrentTarget() ? e->getCurrentTarget()->getName() : "-"));
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { m_calls.push_back(name + ".moved"); };
        l->onTouchEnded = [this, name](Touch* t, Event*) {
            m_calls.push_back(name + ".ended");
            m_lastEnd = t->getLocation();
        };
        l->onTouchCancelled = [this, name](Touch*, Event*) { m_calls.push_back(name + ".cancelled"); };
        dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    void tap(int id = 1) {
        dispatcher()->dispatchTouchesBegan(id, {10, 10});
        dispatcher()->dispatchTouchesEnded(id, {10, 10});
    }
    Calls take() { return std::exchange(m_calls, {}); }

    Scene* m_scene = nullptr;
    Calls m_calls;
    Vec2 m_lastEnd;
};

}  // namespace

TEST_F(EventTest, TouchesGoFrontMostNodeFirstAndASwallowingClaimEndsTheSearch) {
    // The highest z is asked first. front declines, so its swallow setting has no effect; middle
    // claims and swallows, so back is not asked. Only middle hears of the end, because only it
    // claimed.
    touchable(m_scene, "back", 0, true, true);
    touchable(m_scene, "front", 2, false, true);
    touchable(m_scene, "middle", 1, true, true);
    tap();
    EXPECT_EQ(take(), (Calls{"front.began@front", "middle.began@middle", "middle.ended"}));

    // Drawing order decides: a child drawn after its parent, a negative-z child before it, and a
    // global z above the rest.
    auto* back = m_scene->getChildByName("back");
    // z orders a node among its siblings only: back-child with 5 still belongs to back's subtree
    // at 0, so it stays behind middle at 1, which swallows the touch first.
    touchable(back, "back-child", 5, false, false);
    touchable(back, "back-under", -1, false, false);
    auto* raised = back->getChildByName("back-under");
    dispatcher()->dispatchTouchesBegan(1, {0, 0});
    EXPECT_EQ(take(), (Calls{"front.began@front", "middle.began@middle"}));
    dispatcher()->dispatchTouchesEnded(1, {0, 0});
    take();

    // With middle hidden the search runs on to back. The global z of 1 puts back-under ahead of
    // front, although its local z of -1 had placed it behind its own parent.
    m_scene->getChildByName("middle")->setVisible(false);
    raised->setGlobalZOrder(1.f);
    tap();
    EXPECT_EQ(take(), (Calls{"back-under.began@back-under", "front.began@front",
                             "back-child.began@back-child", "back.began@back", "back.ended"}));
}

TEST_F(EventTest, NonSwallowingClaimsShareTheTouchAndMovesAndEndsReachOnlyClaimers) {
    // high claims without swallowing, so low is asked too and both share the touch. Later phases
    // reach low before high, the reverse of the order in which they were asked.
    touchable(m_scene, "low", 0, true, true);
    touchable(m_scene, "high", 1, true, false);
    touchable(m_scene, "top", 2, false, false);
    dispatcher()->dispatchTouchesBegan(7, {1, 1});
    dispatcher()->dispatchTouchesMoved(7, {2, 2});
    dispatcher()->dispatchTouchesMoved(8, {2, 2});  // never began: ignored
    dispatcher()->dispatchTouchesEnded(7, {3, 4});
    EXPECT_EQ(take(), (Calls{"top.began@top", "high.began@high", "low.began@low", "low.moved", "high.moved",
                             "low.ended", "high.ended"}));
    EXPECT_EQ(m_lastEnd, Vec2(3, 4));
    EXPECT_EQ(dispatcher()->getActiveTouchCount(), 0u);

    // A second began for a touch still down cancels it first.
    dispatcher()->dispatchTouchesBegan(7, {1, 1});
    take();
    // The cancel goes to the two claimers and not to top, which had declined. Only then is the new
    // touch offered, from the front again.
    dispatcher()->dispatchTouchesBegan(7, {1, 1});
    EXPECT_EQ(take(), (Calls{"low.cancelled", "high.cancelled", "top.began@top", "high.began@high",
                             "low.began@low"}));
    dispatcher()->cancelAllTouches();
    EXPECT_EQ(take(), (Calls{"low.cancelled", "high.cancelled"}));
}

TEST_F(EventTest, OnlyRunningUnpausedNodesOfTheRunningSceneGetTouches) {
    touchable(m_scene, "paused", 1, true, true);
    m_scene->getChildByName("paused")->pause();
    auto* elsewhere = Scene::create();  // never runs
    touchable(elsewhere, "elsewhere", 0, true, true);
    auto* hiddenParent = Node::create();
    hiddenParent->setVisible(false);
    m_scene->addChild(hiddenParent, 3);
    touchable(hiddenParent, "hidden", 0, true, true);
    touchable(m_scene, "live", 0, true, true);
    // paused at z 1 and hidden under a parent at z 3 would both come before live, so they were
    // skipped, not outranked. hidden is itself visible: an invisible ancestor is enough to shut it
    // out.
    tap();
    EXPECT_EQ(take(), (Calls{"live.began@live", "live.ended"}));

    m_scene->getChildByName("paused")->resume();
    tap();
    EXPECT_EQ(take(), (Calls{"paused.began@paused", "paused.ended"}));

    // During a transition neither scene's nodes get touches.
    director()->replaceScene(TransitionCrossFade::create(0.5f, Scene::create()));
    // One frame starts the 0.5 s fade and is far from ending it, so the tap falls while the
    // transition is the running scene.
    frames(1);
    tap();
    EXPECT_TRUE(take().empty());
}

TEST_F(EventTest, ListenersAndNodesRemovedDuringDispatchAreSkippedSafely) {
    auto* middle = touchable(m_scene, "middle", 1, true, true);
    auto* front = Node::create();
    front->setName("front");
    m_scene->addChild(front, 2);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        m_calls.push_back("front.began");
        // middle is next in line and would claim and swallow. Removed during this very search, it
        // must be passed over so that the touch goes on to back.
        dispatcher()->removeEventListener(middle);
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, front);
    touchable(m_scene, "back", 0, true, true);
    tap();
    EXPECT_EQ(take(), (Calls{"front.began", "back.began@back", "back.ended"}));

    // A node removed (and destroyed) by the front listener: its own listener is not called.
    dispatcher()->removeEventListener(l);
    auto* doomed = Node::create();
    m_scene->addChild(doomed, 1);
    listen(doomed, "doomed", true, true);
    auto* killer = EventListenerTouchOneByOne::create();
    killer->onTouchBegan = [&](Touch*, Event*) {
        // doomed lies between front and back and would swallow the touch, so back getting it shows
        // that a removed node drops out of a search already under way.
        doomed->removeFromParent();
        return false;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(killer, front);
    tap();
    EXPECT_EQ(take(), (Calls{"back.began@back", "back.ended"}));

    // A claiming listener that removes itself gets no moves or ends; removing a node's listeners keeps
    // its children's.
    dispatcher()->removeEventListener(killer);
    auto* once = EventListenerTouchOneByOne::create();
    once->onTouchBegan = [&](Touch*, Event*) {
        m_calls.push_back("once.began");
        dispatcher()->removeEventListener(once);
        // The claim still counts although the listener is already removed: the touch is swallowed,
        // so back is not asked, and with no claimer left the end reaches nobody.
        return true;
    };
    once->onTouchEnded = [&](Touch*, Event*) { m_calls.push_back("once.ended"); };
    once->setSwallowTouches(true);
    dispatcher()->addEventListenerWithSceneGraphPriority(once, front);
    tap();
    EXPECT_EQ(take(), (Calls{"once.began"}));

    touchable(front, "front-child", 0, true, true);
    dispatcher()->removeEventListenersForTarget(front);
    tap();
    EXPECT_EQ(take(), (Calls{"front-child.began@front-child", "front-child.ended"}));
}

TEST_F(EventTest, FixedPrioritiesSurroundTheSceneGraphAndBadListenersAreRefused) {
    touchable(m_scene, "graph", 0, false, false);
    auto fixed = [&](const std::string& name, int priority) {
        auto* l = EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this, name](Touch*, Event* e) {
            // A listener with a fixed priority has no node, so the current target is null and the
            // name stands alone. Declining keeps the search going through the whole list.
            m_calls.push_back(name + (e->getCurrentTarget() ? "@node" : ""));
            return false;
        };
        dispatcher()->addEventListenerWithFixedPriority(l, priority);
    };
    fixed("late", 5);
    fixed("early", -5);
    fixed("earlier", -10);
    fixed("later", 1);
    // Lower numbers go first, and scene graph listeners stand between the negative and the
    // positive ones: -10, -5, graph, 1, 5, whatever the order of registration.
    tap();
    EXPECT_EQ(take(), (Calls{"earlier", "early", "graph.began@graph", "later", "late"}));

    LogCapture log;
    auto* noCallback = EventListenerTouchOneByOne::create();
    // Three of the four adds here are refused with one log line apiece: the one without
    // onTouchBegan, the one with priority 0 and the repeat at 4. The add at 3 succeeds, so an
    // earlier refusal does not bar a listener.
    dispatcher()->addEventListenerWithFixedPriority(noCallback, 1);
    auto* zero = EventListenerTouchOneByOne::create();
    zero->onTouchBegan = [](Touch*, Event*) { return true; };
    dispatcher()->addEventListenerWithFixedPriority(zero, 0);
    dispatcher()->addEventListenerWithFixedPriority(zero, 3);
    dispatcher()->addEventListenerWithFixedPriority(zero, 4);  // already registered
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_FALSE(noCallback->isRegistered());
}

TEST_F(EventTest, KeyboardEventsCarryTheCodeAndThePhase) {
    // Both names stand for one code, so the release sent below as KEY_ESCAPE compares equal to
    // KEY_BACK in the expected list.
    static_assert(EventKeyboard::KeyCode::KEY_BACK == EventKeyboard::KeyCode::KEY_ESCAPE);
    std::vector<std::pair<EventKeyboard::KeyCode, bool>> keys;
    auto* layer = Layer::create();
    m_scene->addChild(layer);
    auto* l = EventListenerKeyboard::create();
    l->onKeyPressed = [&](EventKeyboard::KeyCode code, Event*) { keys.emplace_back(code, true); };
    l->onKeyReleased = [&](EventKeyboard::KeyCode code, Event*) { keys.emplace_back(code, false); };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, layer);

    dispatcher()->dispatchKeyEvent(EventKeyboard::KeyCode::KEY_BACK, true);
    dispatcher()->dispatchKeyEvent(EventKeyboard::KeyCode::KEY_ESCAPE, false);
    // pause() cuts off the node's key listener, so KEY_A is missing from the expected list.
    layer->pause();
    dispatcher()->dispatchKeyEvent(EventKeyboard::KeyCode::KEY_A, true);
    layer->resume();
    layer->setVisible(false);  // keys do not depend on visibility
    dispatcher()->dispatchKeyEvent(EventKeyboard::KeyCode::KEY_SPACE, false);
    using K = EventKeyboard::KeyCode;
    EXPECT_EQ(keys, (std::vector<std::pair<K, bool>>{
                        {K::KEY_BACK, true}, {K::KEY_BACK, false}, {K::KEY_SPACE, false}}));
}

TEST_F(EventTest, ALevelPausedForTimersOnlyStillTakesTheBackKey) {
    auto* level = Layer::create();
    m_scene->addChild(level);
    int backKeys = 0, ticks = 0, actionRuns = 0;
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [&](EventKeyboard::KeyCode code, Event*) {
        if (code == EventKeyboard::KeyCode::KEY_BACK) ++backKeys;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(keys, level);
    level->schedule([&](float) { ++ticks; }, "tick");

    // Unlike pause(), this leaves the node's listeners working while its timer and action wait.
    // isPaused() is true all the same, so it does not tell whether a node gets events.
    level->pauseTimersAndActions();
    level->runAction(CallFunc::create([&] { ++actionRuns; }));  // added while paused: waits
    frames(5);
    dispatcher()->dispatchKeyEvent(EventKeyboard::KeyCode::KEY_BACK, true);
    EXPECT_EQ(backKeys, 1);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(actionRuns, 0);
    EXPECT_TRUE(level->isPaused());

    // The five paused frames are not made up for: two frames give two ticks.
    level->resumeTimersAndActions();
    frames(2);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(actionRuns, 1);
}

TEST_F(EventTest, AccelerationReachesListenersOnlyWhileTheAccelerometerIsOn) {
    struct TiltLayer : Layer {
        std::vector<Acceleration> samples;
        void onAcceleration(Acceleration* a, Event*) override { samples.push_back(*a); }
    };
    auto* layer = new TiltLayer();
    layer->init();
    layer->autorelease();
    m_scene->addChild(layer);
    dispatcher()->addEventListenerWithSceneGraphPriority(
        EventListenerAcceleration::create(
            [layer](Acceleration* a, Event* e) { layer->onAcceleration(a, e); }),
        layer);

    // The accelerometer is off until switched on, and a sample sent while it is off is dropped,
    // not kept for later: of the three sent here only the second arrives.
    dispatcher()->dispatchAcceleration(0.1, 0.2, 0.3, 1.0);
    EXPECT_TRUE(layer->samples.empty());
    dispatcher()->setAccelerometerEnabled(true);
    dispatcher()->dispatchAcceleration(0.1, 0.2, -0.98, 2.0);
    dispatcher()->setAccelerometerEnabled(false);
    dispatcher()->dispatchAcceleration(0.5, 0.5, 0.5, 3.0);
    ASSERT_EQ(layer->samples.size(), 1u);
    EXPECT_DOUBLE_EQ(layer->samples[0].x, 0.1);
    EXPECT_DOUBLE_EQ(layer->samples[0].z, -0.98);
    EXPECT_DOUBLE_EQ(layer->samples[0].timestamp, 2.0);
}
