// Button-press feedback: the click sound and the vibration, each only when its setting asks for it.
#include "helpers/svh-utils/UIHelper.h"

#include <gtest/gtest.h>

#include "engine/base/Trace.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "helpers/svh-utils/SettingsManager.h"
#include "tests/platform/hss/support/ToneEncoder.h"
#include "tests/support/TempDir.h"

namespace {

// Points the shared file lookup and the stored settings at a temporary folder, so the tests use
// neither real sounds nor a user's saved preferences.
class ButtonFeedback : public ::testing::Test {
protected:
    // The search paths are saved before they are replaced. The sound is a short encoded tone
    // placed under the name the click asks for, so the lookup can find it in the temporary folder.
    ButtonFeedback() : m_savedPaths(eng::FileUtils::getInstance()->getSearchPaths()) {
        tovo::test::tones::Tone click;
        click.seconds = 0.05;
        m_dir.write("res/sounds/fx-button.ogg", tovo::test::tones::encodeTone(click));
        eng::FileUtils::getInstance()->setSearchPaths({m_dir.path().string()});
        eng::UserDefault::setFilePath(m_dir.file("UserDefault.json"));
    }
    ~ButtonFeedback() override {
        // The destructor body runs before the members are destroyed, so pending settings are
        // written while m_dir still exists.
        eng::UserDefault::getInstance()->flush();
        eng::FileUtils::getInstance()->setSearchPaths(m_savedPaths);
    }

    std::vector<std::string> m_savedPaths;
    tovo::test::TempDir m_dir;
};

TEST_F(ButtonFeedback, EachSettingGovernsItsPart) {
    struct Case {
        bool sound;
        bool vibro;
    };
    const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    SettingsManager& settings = *SettingsManager::getInstance();
    for (const Case& c : cases) {
        settings.setBool("soundEnabled", c.sound);
        settings.setBool("vibroEnabled", c.vibro);
        // A new capture for each case, made after the settings are stored, holds the events of
        // this one click alone.
        eng::trace::Capture trace;
        UIHelper::onButtonClick();

        const auto plays = trace.ofKind("sound.play");
        // Stops the test on a wrong count, so that plays[0] is never read from an empty list.
        ASSERT_EQ(plays.size(), c.sound ? 1u : 0u) << c.sound << c.vibro;
        if (c.sound) {
            EXPECT_NE(plays[0].find("\"name\":\"res/sounds/fx-button.ogg\""), std::string::npos) << plays[0];
            EXPECT_NE(plays[0].find("\"loop\":false"), std::string::npos) << plays[0];
            EXPECT_NE(plays[0].find("\"music\":false"), std::string::npos) << plays[0];
        }
        const auto vibrations = trace.ofKind("vibrate");
        ASSERT_EQ(vibrations.size(), c.vibro ? 1u : 0u) << c.sound << c.vibro;
        if (c.vibro) {
            EXPECT_NE(vibrations[0].find("\"seconds\":0.07"), std::string::npos) << vibrations[0];
        }
    }
}

TEST_F(ButtonFeedback, AbsentSettingsGiveNoFeedback) {
    // Neither key is written in this test, so a setting without a stored value has to count as
    // switched off.
    eng::trace::Capture trace;
    UIHelper::onButtonClick();
    EXPECT_TRUE(trace.ofKind("sound.play").empty());
    EXPECT_TRUE(trace.ofKind("vibrate").empty());
}

}  // namespace
