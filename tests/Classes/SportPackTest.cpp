// The exercise scene over the generated resource pack (skipped while the pack has not been built): every
// weekday level finds its wall, character, animations, voice lines, tune and menu, and Monday plays
// through; a frame of the running scene is read back as the child would see it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "Classes/GameProfile.h"
#include "Classes/InGameMenu.h"
#include "Classes/LocaManager.h"
#include "Classes/SportLevel.h"
#include "Classes/SportLevelDesc.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Image.h"
#include "engine/services/FileUtils.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/Button.h"
#include "helpers/ActorLayer/ActorDesc.h"
#include "helpers/svh-utils/UtilsGeneric.h"
#include "tests/Classes/support/SportFixture.h"
#include "tests/support/GLTestSupport.h"
#include "tests/support/GameRun.h"

namespace sport::test {
namespace {

// Runs the exercise scene on the built pack rather than on the small files the base fixture
// writes. Set-up lets the base class prepare the director, the settings and the level registry
// first, then moves the resource root to the pack, applies the game's profile to the view and
// empties the skeleton map, so that openLevel writes no skeletons. The tests open levels by name,
// advance virtual time, and check the level's actor and menu or the trace entries the base class
// filters. The skeleton scale outlives a test, so it is saved before the profile is applied and
// put back in TearDown.
class SportPackTest : public SportTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(tovo::test::requirePack());
        SportTest::SetUp();
        // A skip raised inside a called function ends only that function, and the macro above
        // returns on fatal failures alone, so a skip has to be looked for here.
        if (IsSkipped()) return;
        // As the launch sets them up.
        eng::FileUtils::getInstance()->setResourceRoot(tovo::test::packDir());
        m_savedScale = UtilsGeneric::selectedResource.skeletonScale;
        GameProfile::apply(eng::Director::getInstance()->getOpenGLView());
        m_animations.clear();  // the pack's skeletons, not the fixture's
    }
    void TearDown() override {
        UtilsGeneric::selectedResource.skeletonScale = m_savedScale;
        SportTest::TearDown();
    }
    float m_savedScale = 1.f;
};

TEST_F(SportPackTest, EveryWeekdayFindsItsSceneCharacterAnimationsLinesAndMenu) {
    SportLevelDescMap programmes;
    fillSportLevelDescs(programmes);
    for (const auto& [name, programme] : programmes) {
        SCOPED_TRACE(name);
        // Made anew for each level and before it opens, so messages from loading are caught and
        // belong to this level alone.
        eng::LogCapture log;
        SportLevel* level = openLevel(name);
        ASSERT_NE(level, nullptr);
        runSeconds(1.0);
        // The streamed text is evaluated only when the check fails, so front() is not reached on
        // an empty log.
        EXPECT_TRUE(log.lines().empty()) << log.lines().front().message;
        ASSERT_NE(level->m_sceneRoot->getChildByName("bkg-wall"), nullptr);
        ASSERT_NE(level->m_actor, nullptr);
        eng::skel::SkeletonAnimation* skeleton = level->m_actor->m_skeleton;
        ASSERT_TRUE(skeleton && skeleton->isLoaded());
        for (const ActionDesc& step : programme->actions) {
            EXPECT_NE(skeleton->findAnimation(step.animation), nullptr) << step.animation;
            if (!step.voice.empty()) {
                // Files are looked up by path, so the Russian recordings are checked although the
                // fixture runs the level in English.
                for (const char* language : {"ru", "en"})
                    EXPECT_FALSE(eng::FileUtils::getInstance()
                                     ->fullPathForFilename(std::string("res/sounds/") + language + "/" +
                                                           step.voice + ".ogg")
                                     .empty())
                        << language << "/" << step.voice;
            }
        }
        for (eng::ui::Button* button :
             {level->m_menu->m_homeButton, level->m_menu->m_playButton, level->m_menu->m_pauseButton})
            ASSERT_NE(button, nullptr);
        EXPECT_TRUE(level->m_menu->m_playButton->isVisible());
        EXPECT_FALSE(level->m_menu->m_pauseButton->isVisible());
        // A second passes after the key, so the next level does not open on top of whatever it
        // started.
        pressBack();
        runSeconds(1.0);
    }
    deleteSportLevelDescs(programmes);
}

TEST_F(SportPackTest, MondayPlaysThroughWithItsLinesAndTheSceneLooksRight) {
    SportLevel* level = openLevel("sc-01-cat");
    ASSERT_NE(level, nullptr);
    runSeconds(1.0);
    tapNode(level->m_menu->m_playButton);
    // Dispatching the tap takes no virtual time, so this is the moment Play was pressed.
    const double start = now();
    runSeconds(3.0);

    const eng::Image frame = tovo::test::drawAndReadFrame(eng::Director::getInstance()->getRunningScene());
    const std::string shot = (std::filesystem::path(TOVO_BINARY_DIR) / "sport-pack-monday.png").string();
    eng::writePNGFile(frame, shot);
    EXPECT_EQ(countText(), "18");
    EXPECT_EQ(animationOnTrack0(), "cat-01-walk");

    // Three seconds are already gone, so a departure due at 275 is about 272 away, within the
    // limit of 280.
    ASSERT_TRUE(runUntil([&] { return !departures().empty(); }, 280));
    EXPECT_NEAR(departures()[0].t - start, 275.0, 0.05);
    // The set folds repeated lines together: each of p-1 to p-12 must be heard at least once, in
    // whatever order.
    std::set<std::string> played;
    for (const Traced& v : voiceLines()) played.insert(v.name);
    for (int i = 1; i <= 12; ++i) EXPECT_TRUE(played.count("p-" + std::to_string(i))) << "p-" << i;
}

// The character says its lines: while the first step's line plays, the mouth opens and shuts with it,
// and it is shut before Play.
TEST_F(SportPackTest, TheCharactersMouthMovesWithItsOwnLine) {
    const std::string envelope =
        "res/sounds/" + LocaManager::getInstance()->fixVoiceoverPath("p-1") + ".mouth";
    if (eng::FileUtils::getInstance()->fullPathForFilename(envelope).empty())
        GTEST_SKIP() << "the pack has no " << envelope;
    SportLevel* level = openLevel("sc-01-cat");
    ASSERT_NE(level, nullptr);
    eng::skel::SkeletonAnimation* skeleton = level->m_actor->m_skeleton;
    auto open = [&] { return skeleton->findSlot("mouth-open")->getAttachment() != nullptr; };
    int openFrames = 0, shutFrames = 0;
    // Samples first and advances afterwards: 30 looks spread over one second before Play.
    for (int i = 0; i < 30; ++i, runSeconds(1.0 / 30)) openFrames += open();
    EXPECT_EQ(openFrames, 0) << "a mouth that talks before its line";
    tapNode(level->m_menu->m_playButton);
    // Sixty looks over two seconds. openFrames is expected to be 0 here, so it carries on as the
    // count for the spoken line: 15 open looks are half a second, 3 shut ones a tenth.
    for (int i = 0; i < 60; ++i, runSeconds(1.0 / 30)) (open() ? openFrames : shutFrames)++;
    EXPECT_GE(openFrames, 15) << "the line is spoken with a shut mouth";
    EXPECT_GE(shutFrames, 3) << "a mouth that never closes between words";
}

}  // namespace
}  // namespace sport::test
