// The day selector on the real scene flow: day taps at the animals' places, the sound switch, the gate
// before the About scene, the language of the picture, the back key, and selector files with faults.
#include "Classes/SelectorLevel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/ScAbout.h"
#include "Classes/UI/CaptchaPopup.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/services/UserDefault.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/Button.h"
#include "helpers/sound/SoundFX_HSS.h"
#include "tests/Classes/support/LevelsFixture.h"

namespace {

using tovo::test::LevelsTest;
using Strings = std::vector<std::string>;

// Where the fixture picture puts the day areas on the 640 x 1136 screen.
const eng::Vec2 kDayCentres[] = {{120, 868}, {320, 868}, {495, 868}, {120, 568},
                                 {320, 568}, {520, 568}, {320, 268}};
// Lies on the middle column, halfway between the rows at y 868 and y 568, so a tap here is on the
// picture but in none of the seven areas.
const eng::Vec2 kBetweenAreas{320, 718};
// Between the second centre at x 320 and the third at x 495, in the strip that both areas cover.
// It tests which day wins when a tap matches two.
const eng::Vec2 kSecondAndThirdOverlap{395, 868};
const eng::Vec2 kSoundButton{80, 1060};
const eng::Vec2 kAboutButton{560, 1060};

// Gives a placeholder text in place of a missing actor, skeleton or track entry, so a failed
// comparison prints what was absent and the test goes on. Only track 0 is read.
std::string currentAnimation(const ActorDesc* actor) {
    if (actor == nullptr || actor->m_skeleton == nullptr) return "<no skeleton>";
    const eng::skel::TrackEntry* entry = actor->m_skeleton->getCurrent(0);
    return entry != nullptr ? entry->getAnimation().name : "<none>";
}

class SelectorTest : public LevelsTest {
protected:
    // Finds the gate by type among the selector's direct children, because the tap itself returns
    // nothing. Without a gate the result is null, so callers assert on it before use. The wait
    // comes after the search and lets the buttons reach their final places before a test taps
    // them.
    CaptchaPopup* openGate(SelectorLevel* selector) {
        tap(kAboutButton);
        CaptchaPopup* gate = nullptr;
        for (eng::Node* child : selector->getChildren()) {
            if (auto* popup = dynamic_cast<CaptchaPopup*>(child)) gate = popup;
        }
        runFor(0.5);  // the pop-in
        return gate;
    }
    // Tag 1 marks a right answer and any other tag a wrong one. Comparing the two booleans lets
    // one loop serve both requests: with right false, the first button whose tag is not 1 is
    // returned. Null means that no button fits.
    static eng::ui::Button* answer(CaptchaPopup* gate, bool right) {
        for (int i = 0; i < CaptchaPopup::kAnswerCount; ++i) {
            eng::ui::Button* button = gate->getAnswerButton(i);
            if ((button->getTag() == 1) == right) return button;
        }
        return nullptr;
    }
};

// Each case enters the selector afresh, since a successful tap leaves it in its leaving state and
// later taps would be ignored. The expected lists hold the tapped day alone, so a second level
// change fails the case too.
TEST_F(SelectorTest, EachAreaStartsItsDayWithAClickAndOnlyInsideTheAreas) {
    struct Case {
        const char* name;
        eng::Vec2 at;
        const char* level;  // null: nothing happens
    };
    const Case cases[] = {
        {"cat, Monday", kDayCentres[0], "sc-01-cat"},
        {"rabbit, Tuesday", kDayCentres[1], "sc-02-rabbit"},
        {"fox, Wednesday", kDayCentres[2], "sc-03-fox"},
        {"koala, Thursday", kDayCentres[3], "sc-04-koala"},
        {"panda, Friday", kDayCentres[4], "sc-05-panda"},
        {"dog, Saturday", kDayCentres[5], "sc-06-dog"},
        {"tiger, Sunday", kDayCentres[6], "sc-07-tiger"},
        {"two overlapping areas: the lower number", kSecondAndThirdOverlap, "sc-02-rabbit"},
        {"the picture outside the seven areas", kBetweenAreas, nullptr},
        {"beside the picture", eng::Vec2(630, 100), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectorLevel* selector = enterSelector();
        ASSERT_NE(selector, nullptr);
        tap(c.at);
        EXPECT_EQ(levelChanges(), c.level ? Strings{c.level} : Strings{});
        EXPECT_EQ(soundsPlayed("other/click"), c.level ? 1u : 0u);
        // The flag must stay false after a tap that hits nothing, otherwise a miss would block the
        // next real choice.
        EXPECT_EQ(selector->m_leaving, c.level != nullptr);
    }
}

// The second tap follows at once and the third a tenth of a second later, while the change to
// Wednesday is still under way. Both must be swallowed whole: the single click shows that they
// make no sound either.
TEST_F(SelectorTest, TwoQuickTapsOnTwoAnimalsStartOnlyTheFirstDay) {
    SelectorLevel* selector = enterSelector();
    ASSERT_NE(selector, nullptr);
    tap(kDayCentres[2]);
    tap(kDayCentres[5]);
    runFor(0.1);
    tap(kDayCentres[0]);
    EXPECT_EQ(levelChanges(), Strings{"sc-03-fox"});
    EXPECT_EQ(soundsPlayed("other/click"), 1u);
}

TEST_F(SelectorTest, ADayWhoseLevelCannotBeBuiltLeavesTheSelectorAnswering) {
    LevelMgr& registry = *LevelMgr::getInstance();
    // The registry is a singleton shared with the other tests, so the real factory is kept here
    // and put back once both taps are done.
    const LevelFactory monday = registry.m_levels["sc-01-cat"];
    registry.m_levels["sc-01-cat"] = [](const char*) -> eng::Node* { return nullptr; };
    SelectorLevel* selector = enterSelector();
    tap(kDayCentres[0]);
    // A failed change has to release the leaving flag. If it stayed set, the tap on Tuesday below
    // would be ignored and the child would be stuck on this scene.
    EXPECT_FALSE(selector->m_leaving);
    tap(kDayCentres[1]);
    registry.m_levels["sc-01-cat"] = monday;
    // The attempt that failed is traced as well, so two names are expected although just one level
    // was built.
    EXPECT_EQ(levelChanges(), (Strings{"sc-01-cat", "sc-02-rabbit"}));
    EXPECT_EQ(currentLevel(), registry.m_currentLevel);
}

TEST_F(SelectorTest, TheSoundSwitchShowsItsStateClicksWhenOnAndPersists) {
    SelectorLevel* selector = enterSelector();
    ASSERT_NE(selector->m_soundOnButton, nullptr);
    ASSERT_NE(selector->m_soundOffButton, nullptr);
    // The off button is the one on show while sound is on, and the on button while it is off. The
    // two are never visible together.
    EXPECT_TRUE(selector->m_soundOffButton->isVisible());
    EXPECT_FALSE(selector->m_soundOnButton->isVisible());

    struct Step {
        bool soundAfter;
        size_t clicks;
    };
    // Sound starts on, so the taps give off, on, off. Only the middle one clicks, because the
    // click is requested after the switch and is silent when sound has just gone off. Ending on
    // off matters for the reload below, which must find a value other than the starting one.
    const Step steps[] = {{false, 0}, {true, 1}, {false, 0}};
    for (const Step& step : steps) {
        // Clearing before each tap makes the click and write counts belong to that tap alone.
        m_trace.clear();
        tap(kSoundButton);
        EXPECT_EQ(getSoundManager()->isSfxEnabled(), step.soundAfter);
        EXPECT_EQ(soundsPlayed("other/click"), step.clicks) << "the click comes after the switch";
        EXPECT_EQ(selector->m_soundOffButton->isVisible(), step.soundAfter);
        EXPECT_EQ(selector->m_soundOnButton->isVisible(), !step.soundAfter);
        const auto writes = m_trace.ofKind("settings.write");
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_NE(writes[0].find("SOUND_ENABLED"), std::string::npos) << writes[0];
    }

    // The next run reads the store from its file: sound stays off, and the selector shows it.
    ASSERT_TRUE(eng::UserDefault::getInstance()->flush());
    // The flush above has to come first: what is read back here is the file, not the value held in
    // memory.
    eng::UserDefault::setFilePath(settingsFile());
    EXPECT_FALSE(getSoundManager()->isSfxEnabled());
    m_trace.clear();
    SelectorLevel* next = enterSelector();
    EXPECT_TRUE(next->m_soundOnButton->isVisible());
    EXPECT_FALSE(next->m_soundOffButton->isVisible());
    EXPECT_TRUE(m_trace.ofKind("sound.play").empty()) << "no sound while sound is off";
}

TEST_F(SelectorTest, TheGateAtTheCentreLeadsToAboutOnlyOnARightAnswer) {
    enum class Answer { Right, Wrong, Background };
    struct Case {
        const char* name;
        Answer answer;
    };
    const Case cases[] = {
        {"right", Answer::Right}, {"wrong", Answer::Wrong}, {"background", Answer::Background}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectorLevel* selector = enterSelector();
        CaptchaPopup* gate = openGate(selector);
        ASSERT_NE(gate, nullptr);
        // Half of the 640 x 1136 screen in each direction.
        EXPECT_EQ(gate->getPosition(), eng::Vec2(320, 568));
        // The cast picks the delegate part of the selector, whose address can differ from that of
        // the whole object under multiple inheritance.
        EXPECT_EQ(gate->m_delegate, static_cast<CaptchaDelegate*>(selector));
        EXPECT_EQ(soundsPlayed("other/click"), 0u) << "the About button itself does not click";

        tap(c.answer == Answer::Background ? eng::Vec2(600, 60)
                                           : centreOf(answer(gate, c.answer == Answer::Right)));
        // This sound belongs to the answer buttons, right or wrong. Closing the gate by its
        // background is silent.
        EXPECT_EQ(soundsPlayed("fx-button"), c.answer == Answer::Background ? 0u : 1u);
        if (c.answer == Answer::Right) {
            EXPECT_EQ(soundsPlayed("other/click"), 1u);
            EXPECT_EQ(levelChanges(), Strings{"sc-about"});
            // Long enough for the change of scene to finish, so the current level is About itself.
            runFor(0.7);
            EXPECT_NE(dynamic_cast<ScAbout*>(currentLevel()), nullptr);
            // The selector has been replaced by now, so the checks below, which use its pointer,
            // must not run for this case.
            continue;
        }
        // The gate has gone and the selector is as it was: a day tap still starts its day.
        EXPECT_TRUE(levelChanges().empty());
        for (eng::Node* child : selector->getChildren())
            EXPECT_EQ(dynamic_cast<CaptchaPopup*>(child), nullptr);
        tap(kDayCentres[3]);
        EXPECT_EQ(levelChanges(), Strings{"sc-04-koala"});
    }
}

// Russian has its own animation, while every other language tried, German included, falls back to
// the English one. The animals do not depend on the language.
TEST_F(SelectorTest, ThePicturePlaysTheAnimationOfTheLanguage) {
    struct Case {
        const char* language;
        const char* animation;
    };
    const Case cases[] = {{"ru", "active"}, {"en", "active-eng"}, {"de", "active-eng"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        useLanguage(c.language);
        SelectorLevel* selector = enterSelector();
        ASSERT_NE(selector->m_screenActor, nullptr);
        // The stored name and the running track are checked apart, since a name can be stored
        // although the skeleton never started it.
        EXPECT_EQ(selector->m_screenActor->m_poseAnim, c.animation);
        EXPECT_EQ(currentAnimation(selector->m_screenActor), c.animation);
        const eng::skel::TrackEntry* played = selector->m_screenActor->m_skeleton->getCurrent(0);
        EXPECT_TRUE(played != nullptr && !played->getLoop()) << "played once";
        EXPECT_EQ(currentAnimation(selector->getActorWithName("tiger")), "active");
        EXPECT_EQ(currentAnimation(selector->getActorWithName("cat")), "active");
        EXPECT_EQ(selector->m_actors.size(), 3u);
        EXPECT_EQ(selector->m_actors.back(), selector->m_screenActor) << "the picture is added last";
    }
}

// The wait covers the whole entry, so a jingle started twice along the way would count as 2.
TEST_F(SelectorTest, EnteringPlaysTheStartJingleOnce) {
    LevelMgr::getInstance()->changeLevel("sc-00-selector");
    runFor(0.7);
    EXPECT_EQ(soundsPlayed("startgame"), 1u);
}

// The key acts on release. The first dispatch sends the press alone and must leave the application
// running.
TEST_F(SelectorTest, TheBackKeyEndsTheApplication) {
    enterSelector();
    EXPECT_FALSE(eng::Director::getInstance()->isEnded());
    eng::Director::getInstance()->getEventDispatcher()->dispatchKeyEvent(
        eng::EventKeyboard::KeyCode::KEY_BACK, true);
    EXPECT_FALSE(eng::Director::getInstance()->isEnded()) << "pressing alone does nothing";
    pressAndRelease(eng::EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_TRUE(eng::Director::getInstance()->isEnded());
}

// Each case renames one string in one resource file, so that a lookup by name or the loading of
// the file fails. The rest must carry on, and the fault must give one log line, not one per frame
// or per user of the missing part.
TEST_F(SelectorTest, AFaultyFileOrSkeletonIsLoggedOnceAndTheRestWorks) {
    struct Case {
        const char* name;
        const char* file;
        const char* from;
        const char* to;
        const char* logged;  // the log line names this
        bool daysWork;
    };
    // Days stop working only where the picture is missing, either because its parent node is gone
    // or because it did not load. A lost button or animation leaves the day areas in place.
    const Case cases[] = {
        {"no About button", "sc-00-selector.csb", "\"sc-001-about\"", "\"about\"", "sc-001-about", true},
        {"no sound-on button", "sc-00-selector.csb", "\"sc-001-sound-on\"", "\"on\"", "sc-001-sound-on",
         true},
        {"no sound-off button", "sc-00-selector.csb", "\"sc-001-sound-off\"", "\"off\"", "sc-001-sound-off",
         true},
        {"no spine-node", "sc-00-selector.csb", "\"spine-node\"", "\"animals\"", "spine-node", false},
        {"no English animation", "spine/00-screen.json", "\"active-eng\"", "\"active-en\"", "active-eng",
         true},
        {"a picture that does not load", "spine/00-screen.json", "\"format\"", "\"formats\"", "00-screen",
         false},
        {"a tiger without its animation", "spine/tiger.json", "\"active\"", "\"wave\"", "active", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeVariant(c.file, c.file, c.from, c.to);
        // Capture starts after the file is altered and before the scene is built, so it holds the
        // lines of this entry.
        eng::LogCapture log;
        SelectorLevel* selector = enterSelector();
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(log.count(c.logged), 1u);
        EXPECT_EQ(log.lines().size(), 1u) << log.lines().front().message;
        tap(kDayCentres[1]);
        EXPECT_EQ(levelChanges(), c.daysWork ? Strings{"sc-02-rabbit"} : Strings{});
        // The intact file goes back and the selector is entered again, so the next case starts
        // from one fault only, its own.
        m_resources.write(c.file, tovo::test::TempDir::read(fixtureDir() + "/" + c.file));
        LevelMgr::getInstance()->changeLevel("sc-00-selector");
        runFor(0.7);
    }
}

}  // namespace
