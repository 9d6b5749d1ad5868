// The level registry: first change without a fade, later changes through a 0.5-s cross-fade, unknown
// and duplicate names, fresh instances, factories that fail, and changes asked from a level's callback.
#include "tests/platform/engine/core/CoreFixture.h"
#include "helpers/LevelManager/LevelManager.h"

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/core/Transition.h"

using namespace eng;
using tovo::test::CoreTest;
using tovo::test::Journal;
using tovo::test::TracedLayer;

namespace {

using Calls = std::vector<std::string>;

// Drives the level registry through real frames and checks what each change does to the running
// scene, the journal of level callbacks, the log and the trace. The registry is a singleton shared
// by the tests, so SetUp empties it and registers two names with the same counting factory. A test
// asks for a change, steps frames until it takes effect, then compares the journal. Taking the
// journal also empties it, so a comparison covers what happened since the previous take.
class LevelManagerTest : public CoreTest {
protected:
    // The counter restarts with the registry, so expected names such as "sc-a#1" hold whichever
    // test ran before.
    void SetUp() override {
        CoreTest::SetUp();
        s_journal = &journal;
        s_builds = 0;
        LevelMgr* mgr = LevelMgr::getInstance();
        mgr->m_levels.clear();
        mgr->m_currentLevel = nullptr;
        mgr->m_currentName.clear();
        mgr->addLevelWithName(&build, "sc-a");
        mgr->addLevelWithName(&build, "sc-b");
    }
    void TearDown() override {
        CoreTest::TearDown();  // levels are destroyed while the journal still exists
        s_journal = nullptr;
    }

    // A factory as the levels have them: a traced level named after the level and its build number.
    static Node* build(const char* name) {
        // Counting comes before naming and both names share the counter: the first level built may
        // be "sc-a#1" and the next one "sc-b#2".
        ++s_builds;
        return TracedLayer::create(std::string(name) + "#" + std::to_string(s_builds), s_journal);
    }
    static Node* failing(const char*) { return nullptr; }

    static LevelMgr* mgr() { return LevelMgr::getInstance(); }
    Node* runningLevel() const {
        Scene* scene = director()->getRunningScene();
        // A scene with no child or several gives null, so comparing the result with a level also
        // proves that nothing else sits in the scene.
        return scene && scene->getChildrenCount() == 1 ? scene->getChildren().front() : nullptr;
    }

    // Static because the factories are static functions and get no fixture instance to reach the
    // journal through.
    static inline Journal* s_journal = nullptr;
    static inline int s_builds = 0;
};

}  // namespace

TEST_F(LevelManagerTest, FirstChangeShowsTheLevelAtOnceLaterOnesCrossFadeForHalfASecond) {
    trace::Capture trace;
    Node* first = mgr()->changeLevel("sc-a");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(mgr()->m_currentLevel, first);
    EXPECT_EQ(mgr()->m_currentName, "sc-a");
    frames(1);
    EXPECT_EQ(runningLevel(), first);
    EXPECT_EQ(journal.take(), (Calls{"sc-a#1.enter", "sc-a#1.enterDone"}));

    Node* second = mgr()->changeLevel("sc-b");
    // The first frame of the fade: the old level has begun to leave and the new one has entered,
    // but neither step is finished.
    frames(1);
    auto* fade = dynamic_cast<TransitionCrossFade*>(director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
    EXPECT_EQ(journal.take(), (Calls{"sc-a#1.exitStart", "sc-b#2.enter"}));
    // With the frame above this makes 15, enough for the 0.5-s fade to end. The old level's
    // destructor comes last, after the new level's enterDone.
    frames(14);
    EXPECT_EQ(journal.take(), (Calls{"sc-a#1.exit", "sc-a#1.cleanup", "sc-b#2.enterDone", "sc-a#1.dtor"}));
    EXPECT_EQ(runningLevel(), second);

    const auto changes = trace.ofKind("level.change");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_NE(changes[0].find("\"name\":\"sc-a\""), std::string::npos);
    EXPECT_NE(changes[1].find("\"name\":\"sc-b\""), std::string::npos);
    const auto replaces = trace.ofKind("scene.replace");
    ASSERT_EQ(replaces.size(), 2u);
    EXPECT_NE(replaces[0].find("\"transition\":false"), std::string::npos);
    EXPECT_NE(replaces[1].find("\"transition\":true"), std::string::npos);
}

TEST_F(LevelManagerTest, AnUnknownNameLogsOneAssertionLineAndKeepsTheRunningLevel) {
    Node* level = mgr()->changeLevel("sc-a");
    frames(1);
    journal.take();

    LogCapture log;
    EXPECT_EQ(mgr()->changeLevel("sc-missing"), nullptr);
    // Twice the 15 frames a fade needs in the other tests, so a change queued by mistake would
    // have become visible.
    frames(30);
    ASSERT_EQ(log.assertionCount(), 1u);
    EXPECT_EQ(log.count("function:changeLevel line:"), 1u);
    EXPECT_EQ(log.count("LevelManager.cpp"), 1u);
    EXPECT_EQ(runningLevel(), level);
    EXPECT_EQ(mgr()->m_currentName, "sc-a");
    EXPECT_TRUE(journal.take().empty());
}

TEST_F(LevelManagerTest, ChangingToTheRunningLevelBuildsAFreshInstance) {
    Node* first = mgr()->changeLevel("sc-a");
    frames(1);
    Node* second = mgr()->changeLevel("sc-a");
    // The first level is still alive here, so different pointers mean two objects and not one
    // reused address.
    EXPECT_NE(first, second);
    EXPECT_EQ(s_builds, 2);
    frames(15);
    EXPECT_EQ(runningLevel(), second);
    const Calls calls = journal.take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "sc-a#1.dtor"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "sc-a#2.dtor"), calls.end());
}

TEST_F(LevelManagerTest, RegisteringANameTwiceLogsOneAssertionLineAndTheSecondFactoryWins) {
    LogCapture log;
    mgr()->addLevelWithName(&failing, "sc-a");
    ASSERT_EQ(log.assertionCount(), 1u);
    EXPECT_EQ(log.count("function:addLevelWithName line:"), 1u);
    // The second registration replaces the entry for "sc-a", so the count stays at the two names
    // from SetUp.
    EXPECT_EQ(mgr()->m_levels.size(), 2u);

    // The failing factory now stands for "sc-a": nothing changes and nothing is handed to the engine.
    Node* b = mgr()->changeLevel("sc-b");
    frames(1);
    journal.take();
    log.clear();
    EXPECT_EQ(mgr()->changeLevel("sc-a"), nullptr);
    EXPECT_EQ(mgr()->m_currentName, "sc-a");  // set before the factory runs
    // After a failed build the two fields disagree: the name is already "sc-a" while the level is
    // still the one built for "sc-b".
    EXPECT_EQ(mgr()->m_currentLevel, b);
    EXPECT_EQ(log.count("could not be built"), 1u);
    // A factory that returns null gives an ordinary log line, unlike an unknown name, which gives
    // an assertion line.
    EXPECT_EQ(log.assertionCount(), 0u);
    frames(30);
    EXPECT_EQ(runningLevel(), b);
    EXPECT_FALSE(director()->hasPendingScene());
}

TEST_F(LevelManagerTest, AChangeAskedFromTheLevelsOwnCallbackHappensNextFrameWithTheOldLevelAlive) {
    Node* a = mgr()->changeLevel("sc-a");
    frames(1);
    journal.take();
    // The name may belong to the level being replaced: it is taken by value.
    a->setName("sc-b");
    a->scheduleOnce([a](float) { mgr()->changeLevel(a->getName()); }, 0.f, "leave");
    frames(1);
    // This frame runs the callback, which records the new name at once. The scenes are swapped in
    // the next frame, so the level is not left while its own lambda is still running.
    EXPECT_TRUE(journal.take().empty());
    EXPECT_EQ(mgr()->m_currentName, "sc-b");
    frames(1);
    EXPECT_EQ(journal.take(), (Calls{"sc-a#1.exitStart", "sc-b#2.enter"}));
    frames(14);
    EXPECT_EQ(journal.take(), (Calls{"sc-a#1.exit", "sc-a#1.cleanup", "sc-b#2.enterDone", "sc-a#1.dtor"}));
}

TEST_F(LevelManagerTest, DescriptionsAndTheSingleton) {
    EXPECT_EQ(LevelDesc::emptyLevel.sceneFile, "");
    EXPECT_EQ(LevelDesc::emptyLevel.loopSound, "");
    EXPECT_EQ(LevelDesc::emptyLevel.enterSound, "");
    const LevelDesc desc("sc-00-selector.csb", nullptr, "enter");
    EXPECT_EQ(desc.sceneFile, "sc-00-selector.csb");
    // A null text in the constructor is stored as an empty string.
    EXPECT_EQ(desc.loopSound, "");
    EXPECT_EQ(desc.enterSound, "enter");
    EXPECT_EQ(LevelMgr::getInstance(), LevelMgr::ms_sharedInstance);
    EXPECT_EQ(LevelMgr::getInstance(), LevelMgr::getInstance());

    LogCapture log;
    mgr()->changeScene(nullptr);
    EXPECT_EQ(log.count("function:changeScene"), 1u);
}
