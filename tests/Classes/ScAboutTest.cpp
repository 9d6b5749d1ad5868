// The About scene on the real scene flow: every label in both languages, the close button and the back
// key back to the selector, the rate button once per visit, the strip of other apps, and faulty files.
#include "Classes/ScAbout.h"

#include <gtest/gtest.h>

#include <string>

#include "Classes/LocaManager.h"
#include "Classes/MenuLinks.h"
#include "Classes/SelectorLevel.h"
#include "tests/Classes/support/LevelsFixture.h"
#include "engine/base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

namespace {

using tovo::test::LevelsTest;
using Strings = std::vector<std::string>;

// Both helpers look a node up by name in the running scene and check its type. A button that is
// missing or of another type comes back as null, while a missing label comes back as a text naming
// it, so that a failed comparison says which one was absent.
class AboutTest : public LevelsTest {
protected:
    static eng::ui::Button* button(const std::string& name) {
        return dynamic_cast<eng::ui::Button*>(find(name));
    }
    static std::string labelText(const std::string& name) {
        auto* label = dynamic_cast<eng::ui::Text*>(find(name));
        return label != nullptr ? label->getString() : "<no label " + name + ">";
    }
};

TEST_F(AboutTest, EveryLabelReadsInTheLanguageOfTheDevice) {
    // The headings in both languages, as the scene's description gives them; the persons' names are the
    // credits' content, so those come from the text table.
    struct Label {
        const char* name;
        // Looked up only in rows without literal texts; in the others it just names the entry.
        const char* key;
        const char* russian;  // null: the text table's
        const char* english;
    };
    const Label labels[] = {
        {"other-apps-label", "KEY_OTHER_APPS", "ДРУГИЕ НАШИ ПРИЛОЖЕНИЯ", "OTHER OUR APPS"},
        {"concept-label", "KEY_PROJECT_MOTHER", "мама проекта", "mother of project"},
        {"illustration-label", "KEY_ILLUSTRATIONS", "иллюстрации", "illustrations"},
        {"programming-label", "KEY_DEVELOPER", "разработчик", "developer"},
        {"animation-label", "KEY_ANIMATOR", "аниматор", "animator"},
        {"music-label", "KEY_COMPOSER", "композитор", "sound-design"},
        {"reader-label", "KEY_FITNESS", "фитнес-инструктор", "fitness-instructor"},
        {"rate-label", "KEY_RATE_APP", "оценить приложение", "rate us"},
        {"concept-name-label", "KEY_NAME_PROJECT_MOTHER", nullptr, nullptr},
        {"illustration-name-label", "KEY_NAME_ILLUSTRATIONS", nullptr, nullptr},
        {"programming-name-label", "KEY_NAME_DEVELOPER", nullptr, nullptr},
        {"animation-name-label", "KEY_NAME_ANIMATOR", nullptr, nullptr},
        {"music-name-label", "KEY_NAME_COMPOSER", nullptr, nullptr},
        {"reader-name-label", "KEY_NAME_FITNESS", nullptr, nullptr},
    };
    // French stands for a language without texts of its own and must read as English.
    for (const char* language : {"ru", "en", "fr"}) {
        SCOPED_TRACE(language);
        useLanguage(language);
        // The language is set before the scene is entered, and the scene is entered again for each
        // language, so the labels are checked as a new visit fills them.
        ASSERT_NE(enterAbout(), nullptr);
        const bool russian = std::string(language) == "ru";
        for (const Label& label : labels) {
            const char* literal = russian ? label.russian : label.english;
            // A null literal sends the lookup to the text table, with the language reduced to ru
            // or en, so the French pass asks for the English entry.
            const std::string expected =
                literal != nullptr ? literal
                                   : LocaManager::getInstance()->getValue(label.key, russian ? "ru" : "en");
            // Without this, a key missing from the table could pass unnoticed: the label and the
            // expected text would both be the same placeholder.
            if (literal == nullptr) {
                EXPECT_NE(expected, "NO LOCA") << label.key;
            }
            EXPECT_EQ(labelText(label.name), expected) << label.name;
        }
    }
}

TEST_F(AboutTest, CloseClicksOnceAndReturnsToTheSelector) {
    ASSERT_NE(enterAbout(), nullptr);
    eng::ui::Button* close = button("close-btn");
    ASSERT_NE(close, nullptr);
    // The point is taken once, before the first tap, so that the second tap lands on the same
    // place while the scene is changing.
    const eng::Vec2 at = centreOf(close);
    tap(at);
    tap(at);  // during the scene change
    EXPECT_FALSE(close->isEnabled());
    EXPECT_EQ(soundsPlayed("other/click"), 1u);
    EXPECT_EQ(levelChanges(), Strings{"sc-00-selector"});
    // Until here the old scene is still being looked at through its button; the wait lets the
    // change finish, and after it only the current level is asked for.
    runFor(0.7);
    EXPECT_NE(dynamic_cast<SelectorLevel*>(currentLevel()), nullptr);
}

TEST_F(AboutTest, TheBackKeyReturnsToTheSelectorWithoutAClick) {
    ASSERT_NE(enterAbout(), nullptr);
    pressAndRelease(eng::EventKeyboard::KeyCode::KEY_BACK);
    EXPECT_EQ(levelChanges(), Strings{"sc-00-selector"});
    EXPECT_EQ(soundsPlayed("other/click"), 0u);
}

// The button's disabled state must last for one visit and no longer. The second pass expects a
// single click and a single page again, so the counts have to start afresh when the scene is
// entered.
TEST_F(AboutTest, TheRateButtonOpensTheStorePageOncePerVisit) {
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        ASSERT_NE(enterAbout(), nullptr);
        eng::ui::Button* rate = button("rate-btn");
        ASSERT_NE(rate, nullptr);
        EXPECT_TRUE(rate->isEnabled()) << "a new visit starts with the button enabled";
        tap(centreOf(rate));
        tap(centreOf(rate));
        EXPECT_FALSE(rate->isEnabled());
        EXPECT_EQ(soundsPlayed("other/click"), 1u);
        EXPECT_EQ(urlsOpened(), Strings{kMenuStoreUrl});
    }
}

TEST_F(AboutTest, TheOtherAppsStripOpensEachPageOnceAndHidesTheSecond) {
    ASSERT_NE(enterAbout(), nullptr);
    auto* strip = dynamic_cast<eng::ui::ScrollView*>(find("crosspromo-scrollview"));
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(strip->isScrollBarEnabled());
    // Stops the test before the cases below index the list, the highest index being 2.
    ASSERT_EQ(kMenuCrossPromoUrls.size(), 3u);
    EXPECT_FALSE(button("crosspromo-btn-2")->isVisible());
    EXPECT_TRUE(button("crosspromo-btn-1")->isVisible());
    EXPECT_TRUE(button("crosspromo-btn-3")->isVisible());

    struct Case {
        const char* name;
        // Index into kMenuCrossPromoUrls, one less than the number in the button's name: the third
        // button opens entry 2. Entry 1 belongs to the hidden button and has no case.
        size_t link;
    };
    for (const Case& c : {Case{"crosspromo-btn-1", 0}, Case{"crosspromo-btn-3", 2}}) {
        SCOPED_TRACE(c.name);
        // Both buttons are tapped within the same visit, so without clearing, the second case
        // would also count the click and the page of the first.
        m_trace.clear();
        eng::ui::Button* app = button(c.name);
        tap(centreOf(app));
        tap(centreOf(app));
        EXPECT_FALSE(app->isEnabled());
        EXPECT_EQ(soundsPlayed("other/click"), 1u);
        EXPECT_EQ(urlsOpened(), Strings{kMenuCrossPromoUrls[c.link]});
    }
    // The last page opened is still in the trace and would look like an answer to the tap on the
    // hidden button.
    m_trace.clear();
    tap(centreOf(button("crosspromo-btn-2")));
    EXPECT_TRUE(urlsOpened().empty()) << "the hidden button takes no taps";
}

// Renames one node in the scene's file per case, so that the lookup of its usual name fails. The
// scene must still open, log exactly one line naming the missing node, and leave by the back key.
TEST_F(AboutTest, AFaultyFileIsLoggedOnceAndTheBackKeyStillLeads) {
    struct Case {
        const char* missing;
        const char* writtenAs;
    };
    const Case cases[] = {
        {"layout", "page"},
        {"close-btn", "close"},
        {"rate-btn", "rate"},
        {"crosspromo-scrollview", "strip"},
        {"reader-name-label", "reader-person"},
        {"other-apps-label", "apps-label"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        // The replaced text includes the property name and both quotes, so close-btn is renamed
        // only where it is the full name of a node. Since a single log line is expected per case,
        // the faults must not add up from one pass to the next.
        writeVariant("sc-about.csb", "sc-about.csb", std::string("\"name\": \"") + c.missing + "\"",
                     std::string("\"name\": \"") + c.writtenAs + "\"");
        // A new capture for each case, opened before the scene loads its file, keeps the lines of
        // earlier cases out of the count.
        eng::LogCapture log;
        ASSERT_NE(enterAbout(), nullptr);
        EXPECT_EQ(log.count(c.missing), 1u);
        EXPECT_EQ(log.lines().size(), 1u) << log.lines().front().message;
        pressAndRelease(eng::EventKeyboard::KeyCode::KEY_BACK);
        EXPECT_EQ(levelChanges(), Strings{"sc-00-selector"});
        // Lets the change to the selector finish before the next case enters the scene again.
        runFor(0.7);
    }
}

}  // namespace
