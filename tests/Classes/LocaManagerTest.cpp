// Localisation: language choice from the device or the store, lookups, voice-over folders, stored keys.
#include "Classes/LocaManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/services/UserDefault.h"
#include "tests/support/TempDir.h"

namespace {

// Each test gets its own store file and device language; both are restored afterwards.
class Localisation : public ::testing::Test {
protected:
    // All three variables are cleared so that nothing from the machine running the tests decides
    // the language. By the usual locale rules LC_ALL and LC_MESSAGES outrank LANG, the one
    // variable the tests set.
    Localisation() {
        for (const char* name : kLocaleVariables) {
            const char* value = std::getenv(name);
            // The value is copied because the pointer from getenv need not survive the unsetenv
            // that follows. The nullopt keeps "was not set" apart from "was set to an empty text".
            m_savedLocale.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        eng::UserDefault::setFilePath(m_dir.file("UserDefault.json"));
    }
    ~Localisation() override {
        // Runs while the temporary folder still exists: m_dir is destroyed only after this body,
        // so pending writes still go to this test's own file.
        store().flush();
        for (size_t i = 0; i < std::size(kLocaleVariables); ++i) {
            if (m_savedLocale[i])
                setenv(kLocaleVariables[i], m_savedLocale[i]->c_str(), 1);
            else
                unsetenv(kLocaleVariables[i]);
        }
    }

    // Setting LANG alone is enough only because the constructor has removed the two variables that
    // would outrank it.
    static void setDeviceLocale(const char* locale) { setenv("LANG", locale, 1); }
    static eng::UserDefault& store() { return *eng::UserDefault::getInstance(); }

    // Its order is also the order of m_savedLocale: the destructor restores entry i of one from
    // entry i of the other.
    static constexpr const char* kLocaleVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> m_savedLocale;
    tovo::test::TempDir m_dir;
};

TEST_F(Localisation, DeviceLanguageDecides) {
    struct Case {
        const char* locale;
        int language;
        const char* rateApp;
        const char* voicePath;
        const char* selectorAnimation;
    };
    // Only the Russian locale gives language 0. Ukrainian, Belarusian, German and the plain C
    // locale all fall to English, 1, with or without an encoding suffix.
    const Case cases[] = {
        {"ru_RU.UTF-8", 0, "оценить приложение", "ru/p-1", "active"},
        {"en_US.UTF-8", 1, "rate us", "en/p-1", "active-eng"},
        {"uk_UA.UTF-8", 1, "rate us", "en/p-1", "active-eng"},
        {"be_BY.UTF-8", 1, "rate us", "en/p-1", "active-eng"},
        {"de_DE", 1, "rate us", "en/p-1", "active-eng"},
        {"C", 1, "rate us", "en/p-1", "active-eng"},
    };
    for (const Case& c : cases) {
        setDeviceLocale(c.locale);
        // Built anew after each change of locale, so no case inherits the language of the one
        // before.
        const LocaManager loca;
        EXPECT_EQ(loca.getCurrentLanguage(), c.language) << c.locale;
        EXPECT_EQ(loca.getValue("KEY_RATE_APP"), c.rateApp) << c.locale;
        EXPECT_EQ(loca.fixVoiceoverPath("p-1"), c.voicePath) << c.locale;
        EXPECT_EQ(loca.getValue("KEY_SELECTOR_SKELETON_ANIMATION"), c.selectorAnimation) << c.locale;
    }
}

TEST_F(Localisation, LookupsByCodeAndMisses) {
    setDeviceLocale("en_GB.UTF-8");
    const LocaManager loca;
    // A code passed in wins over the manager's own language, here English. The match is exact:
    // "RU" does not select Russian.
    EXPECT_EQ(loca.getValue("KEY_LANG_NAME", "ru"), "Русский");
    EXPECT_EQ(loca.getValue("KEY_LANG_NAME", ""), "English");
    EXPECT_EQ(loca.getValue("KEY_LANG_NAME", "RU"), "English");
    EXPECT_EQ(loca.getValue("NOTIFY_TUE", "ru"), "В здоровом теле, здоровый дух. Ждём тебя делать зарядку.");
    EXPECT_EQ(loca.getValue("KEY_COMPOSER"), "sound-design");
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // let the compiler deduce it.
    for (const char* code : {static_cast<const char*>(nullptr), "ru", "en"}) {
        EXPECT_EQ(loca.getValue("NO_SUCH_KEY", code), "NO LOCA");
        EXPECT_EQ(loca.getValue("key_rate_app", code), "NO LOCA");  // keys are case-sensitive
        EXPECT_EQ(loca.getValue(nullptr, code), "NO LOCA");
    }
    // Here 0 is Russian and 1 is English. A null code and the near miss "rus" both answer 1, so a
    // code is not matched by its prefix.
    EXPECT_EQ(loca.getLanguageWithCode(nullptr), 1);
    EXPECT_EQ(loca.getLanguageWithCode("ru"), 0);
    EXPECT_EQ(loca.getLanguageWithCode("rus"), 1);
}

TEST_F(Localisation, RemindersAndCreditsExistInBothLanguages) {
    const LocaManager loca;
    std::vector<const char*> keys = {"NOTIFY_SUN", "NOTIFY_MON", "NOTIFY_TUE", "NOTIFY_WED",
                                     "NOTIFY_THU", "NOTIFY_FRI", "NOTIFY_SUT"};
    // Taking the keys from kLocaCredits means that a credit added to the table is checked here
    // without touching the test.
    for (const LocaCredit& credit : kLocaCredits) {
        keys.push_back(credit.roleKey);
        keys.push_back(credit.personKey);
    }
    // "NO LOCA" is the answer for an unknown key, so this proves that each text exists and says
    // nothing about its wording.
    for (const char* key : keys)
        for (const char* code : {"ru", "en"})
            EXPECT_NE(loca.getValue(key, code), "NO LOCA") << key << " " << code;
}

TEST_F(Localisation, StoredNameKeepsTheFirstLanguage) {
    setDeviceLocale("ru_RU.UTF-8");
    {
        const LocaManager firstStart;
        // The default "absent" would come back if the key had never been stored, so this shows
        // that constructing the manager writes it.
        EXPECT_EQ(store().getStringForKey("currentLangKey", "absent"), "");
        EXPECT_EQ(firstStart.getCurrentLangName(), "Русский");
        EXPECT_TRUE(store().isDirty());  // written without a flush
    }
    setDeviceLocale("en_US.UTF-8");
    const LocaManager laterStart;
    // Texts follow the device's new language, while the stored name stays as the first start wrote
    // it: a later start does not overwrite it.
    EXPECT_EQ(laterStart.getValue("KEY_RATE_APP"), "rate us");
    EXPECT_EQ(laterStart.getCurrentLangName(), "Русский");

    // With the value gone the same manager answers the fallback, so the name is read from the
    // store at each call and not kept in the object.
    store().deleteValueForKey("currentLangName");
    EXPECT_EQ(laterStart.getCurrentLangName(), "NO NAME");
}

TEST_F(Localisation, StoredCodeOverridesTheDevice) {
    setDeviceLocale("en_US.UTF-8");
    LocaManager loca;
    loca.setLangCode("ru", "");
    EXPECT_EQ(loca.getValue("KEY_RATE_APP"), "оценить приложение");
    EXPECT_EQ(store().getStringForKey("currentLangKey"), "ru");
    EXPECT_EQ(store().getStringForKey("currentLangName"), "Русский");

    // The device still says English, so the Russian code of this second manager can only come from
    // the store.
    const LocaManager nextStart;
    EXPECT_EQ(nextStart.getLangCode(), "ru");
    EXPECT_EQ(nextStart.fixVoiceoverPath("vt-3"), "ru/vt-3");

    loca.setLangCode("", "Custom");
    EXPECT_EQ(loca.getLangCode(), "en");
    EXPECT_EQ(store().getStringForKey("currentLangKey"), "");
    // The name is stored as given and need not belong to the language in use.
    EXPECT_EQ(loca.getCurrentLangName(), "Custom");
}

TEST_F(Localisation, SharedInstanceIsPublished) {
    LocaManager* loca = LocaManager::getInstance();
    // getInstance has to run before the two pointers are compared; afterwards all three ways must
    // lead to the same object.
    EXPECT_EQ(LocaManager::ms_sharedInstance, loca);
    EXPECT_EQ(g_locaMgr, loca);
    EXPECT_EQ(LocaManager::getInstance(), loca);
}

}  // namespace
