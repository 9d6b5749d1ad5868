// The settings store over a real user-defaults file: fixed defaults, durable writes, first-run protocol.
#include "helpers/svh-utils/SettingsManager.h"

#include <gtest/gtest.h>

#include "engine/services/UserDefault.h"
#include "tests/support/TempDir.h"

namespace {

// Writes settings through SettingsManager and reads them back from a JSON file in a temporary
// folder. The manager is a singleton that lives across tests, so the fixture points the
// user-defaults store beneath it at a new file each time. Tests call the manager for the behaviour
// under test and the store directly to prepare or inspect keys, and reopen() stands for the next
// launch. The first-run steps depend on order: ask isDefaultsSet(), write the defaults, then call
// onDefaultsSet().
class SettingsStore : public ::testing::Test {
protected:
    SettingsStore() : m_file(m_dir.file("UserDefault.json")) { eng::UserDefault::setFilePath(m_file); }
    // Leaves nothing pending for a file whose folder is about to go.
    ~SettingsStore() override { store().flush(); }

    // What start-up does once per launch.
    static void runFirstRunProtocol(SettingsManager& settings) {
        // Returns before the first write, so choices the player made since the first launch are
        // kept.
        if (settings.isDefaultsSet()) return;
        settings.setBool("soundEnabled", true);
        settings.setBool("musicEnabled", true);
        settings.setBool("vibroEnabled", true);
        // Comes last because it writes the marker. If the marker were stored first and the launch
        // broke off, the next launch would skip the defaults that are still missing.
        settings.onDefaultsSet();
    }

    // Starts over from the file, as the next launch would.
    void reopen() { eng::UserDefault::setFilePath(m_file); }

    static eng::UserDefault& store() { return *eng::UserDefault::getInstance(); }

    // Must be declared before m_file: members are built in this order, and the constructor asks
    // the folder for the file's path.
    tovo::test::TempDir m_dir;
    std::string m_file;
    SettingsManager& m_settings = *SettingsManager::getInstance();
};

TEST_F(SettingsStore, SingletonIsPublished) {
    EXPECT_EQ(SettingsManager::ms_sharedInstance, &m_settings);
    EXPECT_EQ(g_settingsManager, &m_settings);
    EXPECT_EQ(SettingsManager::getInstance(), &m_settings);
}

TEST_F(SettingsStore, AbsentKeysReadFixedDefaults) {
    EXPECT_FALSE(m_settings.getBool("missing"));
    EXPECT_EQ(m_settings.getInt("missing"), 0);
    EXPECT_EQ(m_settings.getFloat("missing"), 0.f);
    EXPECT_EQ(m_settings.getString("missing"), "");
}

TEST_F(SettingsStore, EveryWriteIsOnDiskAtOnce) {
    m_settings.setBool("b", true);
    // The store counts as dirty while it holds unwritten changes, so each setter must have flushed
    // on its own before this line.
    EXPECT_FALSE(store().isDirty());
    m_settings.setInt("i", -7);
    EXPECT_FALSE(store().isDirty());
    m_settings.setFloat("f", 0.25f);
    EXPECT_FALSE(store().isDirty());
    m_settings.setString("s", "Русский");
    EXPECT_FALSE(store().isDirty());

    // The file itself already holds every key.
    const std::string fileBytes = tovo::test::TempDir::read(m_file);
    // The quotes belong to the search text, so that a one-letter key is not found inside some
    // other word.
    for (const char* key : {"\"b\"", "\"i\"", "\"f\"", "\"s\""})
        EXPECT_NE(fileBytes.find(key), std::string::npos);
    reopen();
    EXPECT_TRUE(m_settings.getBool("b"));
    EXPECT_EQ(m_settings.getInt("i"), -7);
    // 0.25 has an exact binary form, so it can be compared without a tolerance.
    EXPECT_EQ(m_settings.getFloat("f"), 0.25f);
    EXPECT_EQ(m_settings.getString("s"), "Русский");
}

TEST_F(SettingsStore, FirstRunWritesTheDefaults) {
    EXPECT_FALSE(m_settings.isDefaultsSet());
    runFirstRunProtocol(m_settings);
    reopen();
    for (const char* key : {"soundEnabled", "musicEnabled", "vibroEnabled", "isDefaultsSet"})
        EXPECT_TRUE(m_settings.getBool(key)) << key;
    // An absent key also reads as false, so its presence has to be checked separately. The same
    // holds for startCounter and its 0 below.
    EXPECT_TRUE(store().hasKey("adsReady"));
    EXPECT_FALSE(m_settings.getBool("adsReady"));
    EXPECT_EQ(m_settings.getInt("configVersion"), 4);
    EXPECT_TRUE(store().hasKey("startCounter"));
    EXPECT_EQ(m_settings.getInt("startCounter"), 0);
    EXPECT_TRUE(m_settings.isDefaultsSet());
}

TEST_F(SettingsStore, LaterRunWritesNothing) {
    runFirstRunProtocol(m_settings);
    // Differs from the default, so a second round of default writes would show up as true.
    m_settings.setBool("soundEnabled", false);
    reopen();
    runFirstRunProtocol(m_settings);
    EXPECT_FALSE(m_settings.getBool("soundEnabled"));
}

TEST_F(SettingsStore, MarkerNeedsTheCurrentVersion) {
    struct Case {
        bool hasMarker;
        int version;  // 0: absent
        bool defaultsSet;
    };
    // The marker alone is not enough: the version must be exactly 4, and both 3 and 5 count as not
    // set.
    const Case cases[] = {
        {true, 4, true}, {true, 3, false}, {false, 4, false}, {true, 5, false}, {true, 0, false}};
    for (const Case& c : cases) {
        // Both keys are removed first, so that a row does not inherit the state of the one before.
        store().deleteValueForKey("isDefaultsSet");
        store().deleteValueForKey("configVersion");
        if (c.hasMarker) store().setBoolForKey("isDefaultsSet", true);
        if (c.version) store().setIntegerForKey("configVersion", c.version);
        EXPECT_EQ(m_settings.isDefaultsSet(), c.defaultsSet) << c.hasMarker << " v" << c.version;
    }
}

TEST_F(SettingsStore, OlderVersionRewritesDefaultsAndKeepsOtherKeys) {
    store().setBoolForKey("isDefaultsSet", true);
    store().setIntegerForKey("configVersion", 3);
    store().setBoolForKey("soundEnabled", false);
    store().setBoolForKey("SOUND_ENABLED", false);
    store().setIntegerForKey("firstAdsDate", 5);
    store().setStringForKey("currentLangName", "Русский");
    // These values went straight to the store and not through the manager, so they are flushed by
    // hand before the file is read again.
    store().flush();
    reopen();

    runFirstRunProtocol(m_settings);
    EXPECT_TRUE(m_settings.isDefaultsSet());
    EXPECT_TRUE(m_settings.getBool("soundEnabled"));
    // The fallback is true, so false can only come from the stored value. The key differs from
    // soundEnabled in spelling and is left alone when that one is rewritten.
    EXPECT_FALSE(store().getBoolForKey("SOUND_ENABLED", true));
    EXPECT_EQ(m_settings.getInt("firstAdsDate"), 5);
    EXPECT_EQ(m_settings.getString("currentLangName"), "Русский");
}

}  // namespace
