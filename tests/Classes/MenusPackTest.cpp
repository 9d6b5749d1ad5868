// The selector, the gate and the About scene over the generated resource pack, as the game runs them:
// the pack's search paths, its content scale and skeleton scale. Every node the levels look up is there
// (no log line), taps at the places the pack's files put things do what they should, and a screenshot of
// each stop is written beside the test binary for a reviewer's eyes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Classes/GameProfile.h"
#include "Classes/ScAbout.h"
#include "Classes/SelectorLevel.h"
#include "Classes/UI/CaptchaPopup.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/render/Screenshot.h"
#include "engine/services/FileUtils.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "helpers/svh-utils/UtilsGeneric.h"
#include "tests/Classes/support/LevelsFixture.h"
#include "tests/support/GameRun.h"

namespace {

using tovo::test::LevelsTest;
using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// Runs the level tests against the generated pack by pointing the shared FileUtils at another
// resource root for the length of a test. The base fixture is set up before the switch and taken
// down after the root is put back.
class MenusOverPack : public LevelsTest {
protected:
    void SetUp() override {
        LevelsTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be asked
        // for here before going on.
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(tovo::test::requirePack());
        const fs::path pack = tovo::test::packDir();
        // The game's search paths under the pack root, and its scales.
        m_savedRoot = eng::FileUtils::getInstance()->getResourceRoot();
        // FileUtils is one object for the whole process, so its earlier root is kept first; tests
        // that run later in the same process would otherwise look in the pack.
        eng::FileUtils::getInstance()->setResourceRoot(pack.string());
        GameProfile::apply(eng::Director::getInstance()->getOpenGLView());
        m_pack = pack;
    }
    void TearDown() override {
        eng::FileUtils::getInstance()->setResourceRoot(m_savedRoot);
        LevelsTest::TearDown();
    }

    // Saves the running scene for a reviewer to look at.
    static void screenshot(const std::string& name) {
        // A picture that cannot be saved is reported without ending the test, so the checks after
        // it still run. The name becomes part of the file name, as in menus-gate.png.
        const std::string path = std::string(std::getenv("TOVO_BINARY_DIR")) + "/menus-" + name + ".png";
        EXPECT_TRUE(eng::screenshot::saveFrame(path)) << path;
    }

    fs::path m_pack;
    std::string m_savedRoot;
};

TEST_F(MenusOverPack, TheGateFileHasEveryNodeAndARightAnswerIsHeard) {
    // Declared before the gate and so destroyed after it, which keeps the pointer handed to the
    // gate valid for as long as the gate is held here.
    struct Delegate : CaptchaDelegate {
        virtual ~Delegate() = default;
        void onRightAnswer() override { ++right; }
        int right = 0;
    } delegate;
    // Capturing starts before the popup is created, so that lines logged while its file loads are
    // counted too.
    eng::LogCapture log;
    // The reference held here keeps the popup alive once a right answer has taken it off the
    // scene; the last check still asks it for its parent.
    eng::RefPtr<CaptchaPopup> gate = CaptchaPopup::create();
    gate->setFile("CaptchaPopup.csb");
    gate->setPosition(320, 568);
    gate->m_delegate = &delegate;
    show(gate.get());
    runFor(0.5);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().message;
    screenshot("gate");

    eng::ui::Button* right = nullptr;
    // The right answer is known by its tag, 1, and not by its place, so all the buttons are
    // searched.
    for (int i = 0; i < CaptchaPopup::kAnswerCount; ++i) {
        if (gate->getAnswerButton(i)->getTag() == 1) right = gate->getAnswerButton(i);
    }
    ASSERT_NE(right, nullptr);
    tap(centreOf(right));
    EXPECT_EQ(delegate.right, 1);
    EXPECT_EQ(soundsPlayed("fx-button"), 1u);
    EXPECT_EQ(gate->getParent(), nullptr);
}

TEST_F(MenusOverPack, TheAboutSceneShowsItsTextsAndClosesToTheSelector) {
    for (const char* language : {"ru", "en"}) {
        SCOPED_TRACE(language);
        useLanguage(language);
        eng::LogCapture log;
        ASSERT_NE(enterAbout(), nullptr);
        EXPECT_TRUE(log.lines().empty()) << log.lines().front().message;
        auto* rateLabel = dynamic_cast<eng::ui::Text*>(find("rate-label"));
        ASSERT_NE(rateLabel, nullptr);
        EXPECT_EQ(rateLabel->getString(), std::string(language) == "ru" ? "оценить приложение" : "rate us");
        screenshot(std::string("about-") + language);
    }
    // The scene still open is the one from the last pass, in English; its tap alone must account
    // for the level change and the click.
    auto* close = dynamic_cast<eng::ui::Button*>(find("close-btn"));
    ASSERT_NE(close, nullptr);
    tap(centreOf(close));
    EXPECT_EQ(levelChanges(), Strings{"sc-00-selector"});
    EXPECT_EQ(soundsPlayed("other/click"), 1u);
}

TEST_F(MenusOverPack, EachAnimalOfThePictureStartsItsDay) {
    const char* const levels[] = {"sc-01-cat",   "sc-02-rabbit", "sc-03-fox",  "sc-04-koala",
                                  "sc-05-panda", "sc-06-dog",    "sc-07-tiger"};
    for (const char* language : {"ru", "en"}) {
        useLanguage(language);
        // A tap on the picture leaves the selector, so it is entered anew for each of the fourteen
        // combinations of language and day.
        for (int day = 1; day <= 7; ++day) {
            SCOPED_TRACE(std::string(language) + " day " + std::to_string(day));
            eng::LogCapture log;
            SelectorLevel* selector = enterSelector();
            ASSERT_NE(selector, nullptr);
            EXPECT_TRUE(log.lines().empty()) << log.lines().front().message;
            ASSERT_NE(selector->m_screenActor, nullptr);
            eng::skel::SkeletonAnimation* picture = selector->m_screenActor->m_skeleton;
            // The labels of the days are part of the picture, so the language shows in which
            // animation plays on track 0.
            const eng::skel::TrackEntry* entry = picture->getCurrent(0);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->getAnimation().name, std::string(language) == "ru" ? "active" : "active-eng");
            if (day == 1) screenshot(std::string("selector-") + language);

            // The areas count from 1 and the array from 0: day 3 taps select-bb-3 and expects
            // levels[2], sc-03-fox.
            const std::string area = "select-bb-" + std::to_string(day);
            // The region's centre comes in the skeleton's own coordinates. Taps are made in world
            // space, so the point is converted through the node, which brings in its position and
            // scale.
            const eng::Vec2 centre =
                picture->convertToWorldSpace(UtilsGeneric::spBBRegionGetCenterPoint(area, picture));
            tap(centre);
            EXPECT_EQ(levelChanges(), Strings{levels[day - 1]}) << "tapped " << centre.x << ", " << centre.y;
        }
    }
}

}  // namespace
