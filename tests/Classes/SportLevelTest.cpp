// The exercise scene over the fixture's resources, in virtual time: the programme's steps, voice lines,
// cues, countdown, pause, leaving, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>

#include "Classes/InGameMenu.h"
#include "Classes/LocaManager.h"
#include "Classes/SportLevel.h"
#include "Classes/SportLevelDesc.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/services/Device.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "helpers/ActorLayer/ActorDesc.h"
#include "helpers/LevelManager/LevelManager.h"
#include "tests/Classes/support/SportFixture.h"

namespace sport::test {
namespace {

constexpr double kTolerance = 0.05;  // a frame and a bit

// The programme of a level, from the table.
struct Programme {
    // The table is filled for all levels and one entry is picked. An unknown level throws from
    // at(), so a mistyped name cannot pass as an empty programme. The picked pointer belongs to
    // the map and is valid only as long as this object lives.
    explicit Programme(const std::string& level) {
        fillSportLevelDescs(all);
        desc = all.at(level);
    }
    ~Programme() { deleteSportLevelDescs(all); }
    SportLevelDescMap all;
    SportLevelDesc* desc = nullptr;
};

class SportLevelTest : public SportTest {
protected:
    // Opens the level, lets it settle and taps Play; answers the moment of the tap.
    double openAndPlay(const std::string& level) {
        // A non-fatal check is needed here, because the fatal ones of GoogleTest return without a
        // value and this method answers a time. If the menu is missing, the moment is still
        // returned and the caller's own checks fail.
        EXPECT_NE(openLevel(level), nullptr);
        runSeconds(1.0);
        if (!menu()) return now();
        tapNode(menu()->m_playButton);
        return now();
    }
    // Voice lines played at `at` (within a frame), by name.
    std::vector<std::string> voicedAt(double at) const {
        std::vector<std::string> names;
        for (const Traced& v : voiceLines())
            if (std::abs(v.t - at) < kTolerance) names.push_back(v.name);
        return names;
    }
    // Times of the voice line `name`, relative to `origin`.
    std::vector<double> timesOf(const std::string& name, double origin) const {
        std::vector<double> times;
        for (const Traced& v : voiceLines())
            if (v.name == name) times.push_back(v.t - origin);
        return times;
    }
};

// The size check guards the indexing below. Being fatal, it ends this helper, but the calling test
// goes on.
void expectTimes(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], kTolerance) << "entry " << i;
}

// ---- A whole programme --------------------------------------------------------------------------

struct WholeCase {
    const char* level;
    // The sum of the programme's step lengths, counted from the tap on Play.
    double seconds;
};

// GoogleTest finds this by its name and prints the level in failure messages instead of the raw
// bytes of the struct.
void PrintTo(const WholeCase& c, std::ostream* out) {
    *out << c.level;
}

class WholeProgrammeTest : public SportLevelTest, public ::testing::WithParamInterface<WholeCase> {};

// Plays a programme to its end in virtual time and compares it with the table it was made from:
// when each line is heard, what the countdown shows in each step, and when the scene leaves.
TEST_P(WholeProgrammeTest, RunsItsLengthWithEveryLineAtItsStepStartThenLeaves) {
    const WholeCase c = GetParam();
    const Programme programme(c.level);
    std::map<int, std::set<std::string>> shown;  // step -> countdown texts seen
    // The texts are gathered on every frame, since a stray 0 could be on screen for a single
    // frame. The level can be gone during a frame, hence the test of the global pointer first. The
    // listener writes to a local map, so it is removed before the results are read.
    const int listener = eng::Director::getInstance()->addFrameListener([&](double) {
        if (g_level && g_level->m_stepIndex >= 0 && countShown())
            shown[g_level->m_stepIndex].insert(countText());
    });
    const double start = openAndPlay(c.level);
    // The five spare seconds let a late departure happen, so that the time check below can report
    // by how much it was late.
    ASSERT_TRUE(runUntil([&] { return !departures().empty(); }, c.seconds + 5));
    runSeconds(0.4);  // into the fade to the selector
    eng::Director::getInstance()->removeFrameListener(listener);

    EXPECT_EQ(departures().front().name, "sc-00-selector");
    EXPECT_NEAR(departures().front().t - start, c.seconds, kTolerance);

    // Step starts are running sums of the durations. For the cat, step 0 lasts 20 seconds and step
    // 1 lasts 5, so step 2 is expected at 25.
    double stepStart = start;
    std::vector<std::string> expectedLines;
    for (const ActionDesc& step : programme.desc->actions) {
        if (!step.voice.empty()) {
            EXPECT_EQ(voicedAt(stepStart), std::vector<std::string>{step.voice})
                << "at " << stepStart - start;
            expectedLines.push_back(step.voice);
        }
        stepStart += step.duration;
    }
    std::vector<std::string> lines;
    for (const Traced& v : voiceLines()) lines.push_back(v.name);
    // The loop above looks only at the starts of steps that have a voice. Comparing the full list
    // also catches lines played at other moments or by steps that should be silent.
    EXPECT_EQ(lines, expectedLines);

    // Every step's countdown runs from the step's length down to 1 and never shows 0; once the programme
    // has ended it keeps its last value.
    const auto range = [](int from) {
        std::set<std::string> texts;
        for (int s = 1; s <= from; ++s) texts.insert(std::to_string(s));
        return texts;
    };
    const std::vector<ActionDesc>& steps = programme.desc->actions;
    // A step that never showed a countdown yields an empty set from the map and so fails the
    // comparison.
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(shown[static_cast<int>(i)], range(static_cast<int>(steps[i].duration))) << "step " << i;
    // After the last step the index stands one past the end of the table, during the fade that was
    // run above.
    EXPECT_EQ(shown[static_cast<int>(steps.size())], std::set<std::string>{"1"}) << "after the last step";
}

// Dropping the first six characters turns sc-01-cat into cat. GoogleTest does not accept dashes in
// the names of test instances.
INSTANTIATE_TEST_SUITE_P(Weekdays, WholeProgrammeTest,
                         ::testing::Values(WholeCase{"sc-01-cat", 275.0}, WholeCase{"sc-02-rabbit", 250.0}),
                         [](const auto& param) { return std::string(param.param.level).substr(6); });

// ---- Ready, Play and Pause ----------------------------------------------------------------------

TEST_F(SportLevelTest, IdlesWithTheCountdownHiddenUntilPlayStartsStepZero) {
    SportLevel* level = openLevel("sc-01-cat");
    ASSERT_NE(level, nullptr);
    runSeconds(3.0);
    EXPECT_FALSE(countShown());
    EXPECT_EQ(animationOnTrack0(), "cat-00-idle");
    EXPECT_TRUE(voiceLines().empty());
    // Minus one stands for a programme not yet begun, which is different from being paused in step
    // 0.
    EXPECT_EQ(level->m_stepIndex, -1);
    ASSERT_EQ(traced("sound.play").size(), 1u);  // the theme, looping
    EXPECT_EQ(traced("sound.play")[0].name, "res/music/monday_theme.ogg");
    EXPECT_NE(traced("sound.play")[0].line.find("\"loop\":true"), std::string::npos);

    tapNode(menu()->m_playButton);
    EXPECT_TRUE(countShown());
    // The countdown opens with the full length of the step, not one less.
    EXPECT_EQ(countText(), "20");
    EXPECT_EQ(animationOnTrack0(), "cat-01-walk");
    EXPECT_EQ(voicedAt(now()), std::vector<std::string>{"p-1"});
    EXPECT_FALSE(menu()->m_playButton->isVisible());
    EXPECT_TRUE(menu()->m_pauseButton->isVisible());

    tapNode(menu()->m_pauseButton);
    EXPECT_TRUE(menu()->m_playButton->isVisible());
    EXPECT_FALSE(menu()->m_pauseButton->isVisible());

    // Both taps reach both clients: the bare name, and the categorised event.
    std::vector<std::string> events;
    // The two clients get different forms of the name, so the client is put in front and the names
    // are searched for as substrings below. Two taps at two clients make four events.
    for (const Traced& e : traced("analytics.event"))
        events.push_back(fieldText(e.line, "client") + ":" + e.name);
    EXPECT_EQ(events.size(), 4u);
    for (const char* name : {"MENU_PLAY_TAP", "MENU_PAUSE_TAP"}) {
        EXPECT_EQ(std::count_if(events.begin(), events.end(),
                                [&](const std::string& e) { return e.find(name) != std::string::npos; }),
                  2)
            << name;
    }
}

TEST_F(SportLevelTest, APauseBeforeTheFirstPlayDoesNotKeepTheProgrammeFromStarting) {
    SportLevel* level = openLevel("sc-01-cat");
    ASSERT_NE(level, nullptr);
    runSeconds(1.0);
    // The button is hidden before the first Play, and a hidden button would not take the tap.
    menu()->m_pauseButton->setVisible(true);  // a menu file that shows both
    tapNode(menu()->m_pauseButton);
    tapNode(menu()->m_playButton);
    // Play has to decide by whether a step was ever started, not by whether the scene is paused.
    // Treating this Play as a resume would leave the index at -1.
    EXPECT_EQ(level->m_stepIndex, 0);
    EXPECT_EQ(voicedAt(now()), std::vector<std::string>{"p-1"});
    tapNode(menu()->m_pauseButton);
    tapNode(menu()->m_playButton);  // resumes, does not start again
    EXPECT_EQ(level->m_stepIndex, 0);
    // One line in total proves that the second Play did not run step 0 from its beginning.
    EXPECT_EQ(voiceLines().size(), 1u);
}

TEST_F(SportLevelTest, VoiceLinesComeFromTheFolderOfTheLanguage) {
    // The Russian folder needs a file of its own for the first case. German has no folder and is
    // expected to use the English one.
    writeResource("res/sounds/ru/p-1.ogg", m_tone);
    const std::pair<const char*, const char*> cases[] = {{"ru", "ru"}, {"en", "en"}, {"de", "en"}};
    for (const auto& [language, folder] : cases) {
        SCOPED_TRACE(language);
        LocaManager::getInstance()->setLangCode(language, "");
        m_trace.clear();
        openAndPlay("sc-01-cat");
        const std::vector<Traced> plays = traced("sound.play");
        ASSERT_EQ(plays.size(), 2u);  // the tune, then the first step's line
        EXPECT_EQ(plays[1].name, std::string("res/sounds/") + folder + "/p-1.ogg");
        // Leaves the level and waits out the fade, so that each language opens a fresh scene.
        pressBack();
        runSeconds(1.0);
    }
}

// The countdown rounds up: 12 is shown while more than 11 and at most 12 seconds remain. The pause
// falls on the first frame showing 12, about 8 seconds into the step, so the rest takes between 11
// and 12 seconds after Play.
TEST_F(SportLevelTest, PauseAtTwelveHoldsTheStepAMinuteAndPlayGoesOnFromTwelve) {
    const double start = openAndPlay("sc-01-cat");
    SportLevel* level = g_level;
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(runUntil([&] { return countText() == "12"; }, 20));
    tapNode(menu()->m_pauseButton);
    // Taken after the tap, so the comparison covers only the minute of the pause.
    const size_t soundsBefore = traced("sound.play").size();
    const float frozenTime = level->m_actor->m_skeleton->getCurrent(0)->getAnimationTime();

    runSeconds(60.0);
    EXPECT_EQ(countText(), "12");
    EXPECT_TRUE(countShown());
    EXPECT_EQ(level->m_stepIndex, 0);
    EXPECT_FLOAT_EQ(level->m_actor->m_skeleton->getCurrent(0)->getAnimationTime(), frozenTime);
    EXPECT_EQ(traced("sound.play").size(), soundsBefore);

    tapNode(menu()->m_playButton);
    const double resumed = now();
    ASSERT_TRUE(runUntil([&] { return level->m_stepIndex == 1; }, 13));
    EXPECT_LT(now() - resumed, 12.0);
    EXPECT_GT(now() - resumed, 11.0);
    // About 8 seconds before the pause, 60 in it and more than 11 after it make over 79.
    EXPECT_GT(now() - start, 79.0);  // the minute of the pause did not count
}

// ---- Cues inside the animations -----------------------------------------------------------------

TEST_F(SportLevelTest, AVoiceCueTwoSecondsBeforeTheEndPlaysAndOneSecondBeforeIsDropped) {
    // The animation is as long as the step, so an event's time gives what is left of the step: at
    // 18 there are 2 seconds, enough for the line, and at 19 only 1.
    setAnimation("01-cat", "cat-01-walk", {20.f, R"({"time": 18, "event": "cue-early", "int": 1},
                            {"time": 19, "event": "cue-late", "int": 1},
                            {"time": 20, "event": "loop-end"})"});
    // Both files have to exist. A missing sound is simply silent, so without the second file the
    // test would pass even if the late cue were not dropped.
    writeResource("res/sounds/en/cue-early.ogg", m_tone);
    writeResource("res/sounds/en/cue-late.ogg", m_tone);
    const double start = openAndPlay("sc-01-cat");
    // Half a second past the end of the step, so a late cue that was merely postponed would be
    // caught.
    runSeconds(20.5);
    expectTimes(timesOf("cue-early", start), {18.0});
    EXPECT_TRUE(timesOf("cue-late", start).empty());
}

TEST_F(SportLevelTest, ALoopEndWithValueThreeSetsThePeriodUntilTheNextStep) {
    // One-second loops with a cue at a quarter of each loop; step 2 announces a period of 3, step 4
    // announces none and so keeps the period of 4 that every step starts with.
    setAnimation(
        "01-cat", "cat-02-turn-head",
        {1.f,
         R"({"time": 0.25, "event": "cue-loop", "int": 1}, {"time": 1, "event": "loop-end", "int": 3})"});
    setAnimation("01-cat", "cat-03-turn-hands-back",
                 {1.f, R"({"time": 0.25, "event": "cue-loop", "int": 1}, {"time": 1, "event": "loop-end"})"});
    writeResource("res/sounds/en/cue-loop.ogg", m_tone);
    const double start = openAndPlay("sc-01-cat");
    runSeconds(25 + 25 + 20 + 1);

    std::vector<double> inStep2, inStep4;
    // Step 2 starts at 25 and step 4 at 50, so 50 splits the cues and each is made relative to its
    // own step. A cue at 28.25 becomes 3.25 in step 2.
    for (double t : timesOf("cue-loop", start))
        (t < 50 ? inStep2 : inStep4).push_back(t - (t < 50 ? 25 : 50));
    // With a period of 3, loops 0, 3, 6 and so on are heard: the cue at 0.25 returns at 3.25 and
    // 6.25, and the loops between stay silent.
    expectTimes(inStep2, {0.25, 3.25, 6.25, 9.25, 12.25, 15.25, 18.25});
    // The period of 3 must not carry over: the gaps are 4 again.
    expectTimes(inStep4, {0.25, 4.25, 8.25, 12.25, 16.25});
}

TEST_F(SportLevelTest, RandomLinesNeverRepeatTheLineDrawnLast) {
    // Twelve random-line cues in the first loop of step 0.
    std::string events;
    // The cues lie at 0.1 to 1.2 seconds, close together, so the lines are drawn in quick
    // succession. Each entry ends with a comma because the loop end is appended after the last
    // one.
    for (int i = 1; i <= 12; ++i)
        events += R"({"time": )" + std::to_string(i * 0.1) + R"(, "event": "rnd", "float": 0.5},)";
    setAnimation("01-cat", "cat-01-walk", {2.f, events + R"({"time": 2, "event": "loop-end"})"});
    for (unsigned seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE(seed);
        // A fixed seed makes a failure repeatable, and three seeds give three different sequences.
        eng::setRandomSeed(seed);
        m_trace.clear();
        openAndPlay("sc-01-cat");
        // Past the last cue at 1.2 and short of the loop's end at 2, so exactly the twelve draws
        // of the first loop are heard.
        runSeconds(1.5);
        std::vector<std::string> lines;
        for (const Traced& v : voiceLines())
            if (v.name != "p-1") lines.push_back(v.name);
        ASSERT_EQ(lines.size(), 12u);
        for (size_t i = 0; i < lines.size(); ++i) {
            // The number follows the four characters of the prefix, which is checked in the next
            // statement. Day one has thirteen random lines.
            const int k = std::stoi(lines[i].substr(4));
            EXPECT_TRUE(lines[i].rfind("p-o-", 0) == 0 && k >= 1 && k <= 13) << lines[i];
            // Only neighbours are compared: a line may come back after another one has been drawn.
            if (i > 0) {
                EXPECT_NE(lines[i], lines[i - 1]);
            }
        }
        pressBack();
        runSeconds(1.0);
    }
}

// ---- Leaving ------------------------------------------------------------------------------------

TEST_F(SportLevelTest, BackInStepFiveLeavesAtOnceAndNoStepStartsDuringTheCrossFade) {
    openAndPlay("sc-01-cat");
    SportLevel* level = g_level;
    ASSERT_TRUE(runUntil([&] { return level->m_stepIndex == 5; }, 120));
    // A fifth of a second before the step ends: its timer must not run on into step six over the fade.
    const auto* timer = dynamic_cast<eng::ActionInterval*>(level->m_stepTimer);
    ASSERT_NE(timer, nullptr);
    runSeconds(timer->getDuration() - timer->getElapsed() - 0.2);
    // The theme is the first sound the level plays, so its handle identifies what has to be
    // stopped.
    const int musicHandle = static_cast<int>(fieldNumber(traced("sound.play")[0].line, "handle"));
    const std::string countdown = countText();
    const size_t lines = voiceLines().size();

    pressBack();
    ASSERT_EQ(departures().size(), 1u);
    EXPECT_EQ(departures()[0].name, "sc-00-selector");
    EXPECT_NEAR(departures()[0].t, now(), kTolerance);

    runFrames(1);  // the cross-fade starts: the music stops
    ASSERT_EQ(traced("sound.stop").size(), 1u);
    EXPECT_EQ(static_cast<int>(fieldNumber(traced("sound.stop")[0].line, "handle")), musicHandle);
    // The timer is dropped when the fade begins, and this is what holds the step, the voice and
    // the countdown still below.
    EXPECT_EQ(level->m_stepTimer, nullptr);
    const float animationTime = level->m_actor->m_skeleton->getCurrent(0)->getAnimationTime();
    runSeconds(0.4);
    EXPECT_EQ(level->m_stepIndex, 5);
    EXPECT_EQ(voiceLines().size(), lines);
    EXPECT_EQ(countText(), countdown) << "the countdown stands still";
    EXPECT_NE(level->m_actor->m_skeleton->getCurrent(0)->getAnimationTime(), animationTime)
        << "the character still moves";

    // From here the level pointer is dangling, so only the global pointer and the trace are looked
    // at.
    runSeconds(0.5);  // the fade is over: the level is gone and with it g_level
    EXPECT_EQ(g_level, nullptr);
    EXPECT_EQ(departures().size(), 1u);
}

// The first tap disables the button, so the second can neither click nor request another change of
// scene while the first is under way.
TEST_F(SportLevelTest, HomeTappedTwiceLeavesOnce) {
    openAndPlay("sc-01-cat");
    eng::ui::Button* home = menu()->m_homeButton;
    tapNode(home);
    tapNode(home);
    EXPECT_FALSE(home->isEnabled());
    EXPECT_EQ(departures().size(), 1u);
    std::vector<std::string> clicks;
    for (const Traced& s : traced("sound.play"))
        if (s.name == "res/sounds/other/click.ogg") clicks.push_back(s.name);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(SportLevelTest, TheWallSpansTheScreenWidthAndTheMenuLiesAboveTheScene) {
    SportLevel* level = openLevel("sc-01-cat");
    ASSERT_NE(level, nullptr);
    eng::Node* wall = level->m_sceneRoot->getChildByName("bkg-wall");
    ASSERT_NE(wall, nullptr);
    // The content size is unscaled, so the scale has to be multiplied in to get the width on
    // screen.
    EXPECT_FLOAT_EQ(wall->getContentSize().width * wall->getScale(), level->m_visibleSize.width);
    // The menu hangs on the level and not on the scene root, so this very high order puts it over
    // the scene as a whole.
    EXPECT_EQ(level->m_menu->getLocalZOrder(), 1000000000);
    EXPECT_EQ(level->m_menu->getParent(), level);
}

TEST_F(SportLevelTest, OnLevelInitLogsTheSceneEnterEventToBothClients) {
    SportLevel* level = openLevel("sc-03-fox");
    ASSERT_NE(level, nullptr);
    // Called directly by the test. Two events in total show that opening the level had logged none
    // before. The level's name is joined to the event's without a separator.
    level->onLevelInit("sc-03-fox");
    const std::vector<Traced> events = traced("analytics.event");
    ASSERT_EQ(events.size(), 2u);
    for (const Traced& e : events) EXPECT_EQ(e.name, "SC_SCENE_ENTERsc-03-fox");
}

// ---- Bad input ----------------------------------------------------------------------------------

TEST_F(SportLevelTest, ALevelWithoutAProgrammeIsRefusedAndLeavesNoDanglingLevel) {
    ASSERT_NE(openLevel("sc-01-cat"), nullptr);
    runSeconds(1.0);
    // Kept so that the test can show that the refused level did not displace this scene.
    eng::Node* running = LevelMgr::getInstance()->m_currentLevel;

    eng::LogCapture log;
    EXPECT_EQ(LevelMgr::getInstance()->changeLevel("sc-99-nobody"), nullptr);
    EXPECT_EQ(g_level, nullptr);  // the refused level named itself there, and its destructor cleared it
    // A change of scene could take effect on a later frame, so two are run before looking at the
    // current level.
    runFrames(2);
    EXPECT_EQ(LevelMgr::getInstance()->m_currentLevel, running);

    // The running scene's menu now has no level to act on: one line, and the buttons stay as they were.
    auto* scene = dynamic_cast<SportLevel*>(running);
    ASSERT_NE(scene, nullptr);
    // Removes the lines of the refusal, so the count below is that of the tap alone.
    log.clear();
    tapNode(scene->m_menu->m_playButton);
    EXPECT_EQ(log.assertionCount(), 1u);
    EXPECT_TRUE(scene->m_menu->m_playButton->isVisible());
    EXPECT_EQ(scene->m_stepIndex, -1);
}

TEST_F(SportLevelTest, AMissingAnimationIsNamedOnceAndItsStepStillLastsItsTime) {
    // Takes away the animation of step 0 and the voices of the first two voiced steps. Time must
    // come from the programme and not from the animation or the sound, so step 2 still starts
    // after 20 + 5 seconds.
    dropAnimation("01-cat", "cat-01-walk");
    removeResource("res/sounds/en/p-1.ogg");
    removeResource("res/sounds/en/p-2.ogg");
    eng::LogCapture log;
    const double start = openAndPlay("sc-01-cat");
    // Checked straight after the tap: the name is logged when the step starts.
    EXPECT_EQ(log.count("cat-01-walk"), 1u);
    ASSERT_TRUE(runUntil([&] { return g_level->m_stepIndex == 2; }, 30));
    EXPECT_NEAR(now() - start, 25.0, kTolerance);
    EXPECT_EQ(animationOnTrack0(), "cat-02-turn-head");
    EXPECT_TRUE(voiceLines().empty());  // both missing lines were silence
}

TEST_F(SportLevelTest, SceneWithoutWallOrSpineNodeAndMenuWithoutNodesStayUsable) {
    writeResource("res/sc-01-cat.csb",
                  R"({"format": "tovo-scene", "version": 1, "root": {"type": "node", "name": "root"}})");
    const std::string menuFile = tovo::test::TempDir::read(m_dir.file("res/ScIngameMenuNode.csb"));
    std::string broken = menuFile;
    // The replacements are as long as the names, and the file still loads. The nodes exist but are
    // not found under the names the menu looks for, so this tests lookup and not parsing.
    broken.replace(broken.find("sc-igm-tr-lbl"), 13, "sc-igm-xx-lbl");
    broken.replace(broken.find("sc-igm-pause-btn"), 16, "sc-igm-xxxxx-btn");
    writeResource("res/ScIngameMenuNode.csb", broken);

    eng::LogCapture log;
    SportLevel* level = openLevel("sc-01-cat");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(log.count("bkg-wall"), 1u);
    EXPECT_EQ(log.count("spine-node"), 1u);
    EXPECT_EQ(log.count("sc-igm-tr-lbl"), 1u);
    EXPECT_EQ(log.count("sc-igm-pause-btn"), 1u);
    // Without its parent node the character is not created, so the steps below run with no actor
    // at all.
    EXPECT_EQ(level->m_actor, nullptr);

    runSeconds(1.0);
    tapNode(level->m_menu->m_playButton);
    runSeconds(30.0);
    // Step 2 starts at 25 seconds, so after 30 the programme is 5 seconds into it.
    EXPECT_EQ(level->m_stepIndex, 2);
    EXPECT_EQ(voicedAt(now() - 5.0).size(), 1u);  // p-2 at the start of step 2
    pressBack();
    EXPECT_EQ(departures().size(), 1u);
}

TEST_F(SportLevelTest, AMenuFileThatDoesNotLoadLeavesTheBackKey) {
    writeResource("res/ScIngameMenuNode.csb", "{ not a scene");
    SportLevel* level = openLevel("sc-01-cat");
    ASSERT_NE(level, nullptr);
    // The menu object exists even when its file fails, but its button pointers stay null and have
    // to be checked before use.
    ASSERT_NE(level->m_menu, nullptr);
    EXPECT_EQ(level->m_menu->m_playButton, nullptr);
    runSeconds(1.0);
    // The back key reaches the level without going through any menu button, so the scene can still
    // be left.
    pressBack();
    EXPECT_EQ(departures().size(), 1u);
}

}  // namespace
}  // namespace sport::test
