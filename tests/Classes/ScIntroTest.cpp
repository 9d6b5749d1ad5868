// The boot screen: the logo animation with its jingle, the hand-over to the day selector, and the
// hand-over when a resource is broken.
#include "tests/helpers/ActorLayer/ActorFixture.h"

#include "Classes/ScIntro.h"
#include "engine/core/Layer.h"
#include "engine/services/FileUtils.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "helpers/LevelManager/LevelManager.h"

#include "tests/support/TempDir.h"

namespace actortest {
namespace {

using namespace eng;

constexpr double kFrame = 1.0 / 30;

class ScIntroTest : public ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        auto& levels = LevelMgr::getInstance()->m_levels;
        // A plain layer is enough for the selector here, since the tests look only at the request
        // for its name.
        levels["sc-00-selector"] = [](const char*) { return static_cast<Node*>(Layer::create()); };
        // One factory serves the three names, so the same screen can be opened with its proper
        // scene file, with no file, and with a file that lacks the logo node.
        for (const char* name : {"sc-bootscreen", "sc-bootscreen-missing", "bare"})
            levels[name] = ScIntro::createLevel;
    }
    // Changes to the boot screen `name` and steps frames until the selector is asked for (at most
    // 5 s); answers the seconds from the change to that request, or -1.
    double handOverAfter(const char* name, double stopAfter = 0, double stopFor = 0) {
        // Taken before the change, so the answer includes the frame that brings the level on
        // stage; the expected times carry a kFrame for it.
        const double start = now();
        EXPECT_NE(LevelMgr::getInstance()->changeLevel(name), nullptr);
        // 150 frames of 1/30 s make the 5 s. A pause does not use up this count, because its whole
        // length runs inside a single pass.
        for (int frame = 0; frame < 150; ++frame) {
            // Setting stopFor back to 0 at the end makes the pause happen once; with the default
            // of 0 it does not happen.
            if (stopFor > 0 && now() - start >= stopAfter) {
                director()->stopAnimation();
                seconds(stopFor);
                director()->startAnimation();
                stopFor = 0;
            }
            // Frame 20 is about 0.67 s in, well inside the 2-s logo animation, so a key that
            // skipped the logo would bring the hand-over too early.
            if (frame == 20) {  // the back key changes nothing here
                events()->dispatchKeyEvent(EventKeyboard::KeyCode::KEY_BACK, true);
                events()->dispatchKeyEvent(EventKeyboard::KeyCode::KEY_BACK, false);
            }
            frames(1);
            for (const Played& change : levelChanges())
                if (change.name == "sc-00-selector") return now() - start;
        }
        return -1;
    }
};

TEST_F(ScIntroTest, TheSelectorFollowsATenthOfASecondAfterTheLogoAnimation) {
    // The frame after the change puts the level on stage; the 2-s logo animation then runs.
    EXPECT_NEAR(handOverAfter("sc-bootscreen"), kFrame + 2.0 + 0.1, kFrame + 1e-6);
    // The whole list is compared, so a second jingle or a different sound fails as well.
    EXPECT_EQ(playedNames(), std::vector<std::string>{"logo"}) << "the jingle, once";
    EXPECT_EQ(m_log.assertionCount(), 0u);
}

TEST_F(ScIntroTest, TheLogoShowsUnderItsNodeAndPlaysOnce) {
    // No frame runs between the change and the checks, so the logo must be attached and its
    // animation set while the level is being built.
    ASSERT_NE(LevelMgr::getInstance()->changeLevel("sc-bootscreen"), nullptr);
    auto* level = dynamic_cast<ScIntro*>(LevelMgr::getInstance()->m_currentLevel);
    ASSERT_NE(level, nullptr);
    Node* spineNode = level->m_sceneRoot->getChildByName("sc-bootscreen-spine-node");
    ASSERT_EQ(spineNode->getChildrenCount(), 1u);
    auto* logo = dynamic_cast<skel::SkeletonAnimation*>(spineNode->getChildren()[0]);
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(logo->getCurrent(0), nullptr);
    EXPECT_EQ(logo->getCurrent(0)->getAnimation().getName(), "animation");
    EXPECT_FALSE(logo->getCurrent(0)->getLoop());
}

// The test's clock runs on while the animation stands still: 0.033 + 2.0 + 0.1 gives 2.133 s, and
// the 3 s pause makes it 5.133 s.
TEST_F(ScIntroTest, ABackgroundPauseDelaysTheHandOverByItsLength) {
    EXPECT_NEAR(handOverAfter("sc-bootscreen", 1.0, 3.0), kFrame + 2.0 + 0.1 + 3.0, kFrame + 1e-6);
}

TEST_F(ScIntroTest, ABrokenResourceStillLeadsToTheSelector) {
    tovo::test::TempDir broken;
    // The JSON breaks off inside the bones array, so the file is found but cannot be parsed.
    broken.write("spine/bootscreen.json", "{\"format\": \"tovo-skeleton\", \"version\": 1, \"bones\": [");
    struct Case {
        const char* what;
        const char* level;
        bool brokenSkeleton;
        const char* logged;
    };
    const Case cases[] = {
        {"scene file missing", "sc-bootscreen-missing", false, "sc-bootscreen-missing.csb"},
        {"scene file without the logo node", "bare", false, "sc-bootscreen-spine-node"},
        {"skeleton that does not load", "sc-bootscreen", true, "spine/bootscreen.json"},
    };
    const auto paths = FileUtils::getInstance()->getSearchPaths();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag puts the folder in front of the others, so the broken skeleton is found before
        // the good one.
        if (c.brokenSkeleton) FileUtils::getInstance()->addSearchPath(broken.path().string(), true);
        // A selector request left from the case before would count as this case's hand-over in the
        // first frame.
        m_trace.clear();
        m_log.clear();
        // With no logo to wait for, the 2 s drop out and the request comes after about 0.133 s.
        EXPECT_NEAR(handOverAfter(c.level), kFrame + 0.1, kFrame + 1e-6);
        EXPECT_EQ(m_log.count(c.logged), 1u);
        EXPECT_EQ(m_log.assertionCount(), 0u);
        // Puts the saved paths back, so the broken folder does not reach into a later case.
        FileUtils::getInstance()->setSearchPaths(paths);
    }
}

}  // namespace
}  // namespace actortest
