// The two-language text table (Russian, English), the choice of the language in force and the
// language folders of the voice-over samples. Main thread only.
#pragma once

#include <map>
#include <string>

// One row of the text table: the Russian text (index 0) and the English text (index 1).
struct LocaEntry {
    static constexpr int kRussian = 0;
    static constexpr int kEnglish = 1;

    // Copies both texts; a null pointer is taken as an empty text.
    LocaEntry(const char* russian, const char* english);
    LocaEntry(LocaEntry&&) = default;
    LocaEntry& operator=(LocaEntry&&) = default;

    std::string texts[2];
};

// The role keys of the credits and the keys of the person credited in each role, in the order the
// About scene lists them.
struct LocaCredit {
    const char* roleKey;
    const char* personKey;
};
inline constexpr LocaCredit kLocaCredits[] = {
    {"KEY_PROJECT_MOTHER", "KEY_NAME_PROJECT_MOTHER"},
    {"KEY_ILLUSTRATIONS", "KEY_NAME_ILLUSTRATIONS"},
    {"KEY_DEVELOPER", "KEY_NAME_DEVELOPER"},
    {"KEY_ANIMATOR", "KEY_NAME_ANIMATOR"},
    {"KEY_COMPOSER", "KEY_NAME_COMPOSER"},
    {"KEY_FITNESS", "KEY_NAME_FITNESS"},
};

class LocaManager {
public:
    // The one instance; null until start-up creates it right after the settings store.
    static LocaManager* ms_sharedInstance;

    // The one instance, created when still null and then stored in ms_sharedInstance and g_locaMgr.
    static LocaManager* getInstance();

    // Fills the table and chooses the language: the code stored under "currentLangKey", or the
    // device's language when none is stored. Writes "currentLangKey" and "currentLangName" into the
    // user-defaults store without flushing it. Never destroyed.
    LocaManager();
    LocaManager(const LocaManager&) = delete;
    LocaManager& operator=(const LocaManager&) = delete;

    // The language index of `code`: 0 (Russian) for exactly "ru", 1 (English) for anything else,
    // null and "" included.
    int getLanguageWithCode(const char* code) const;

    // The text of `key` in the language of `langCode` (mapped with getLanguageWithCode, so "" means
    // English), or in the current language when `langCode` is null. "NO LOCA" for an unknown or null
    // key and for an empty text. The reference lives as long as the manager.
    const std::string& getValue(const char* key, const char* langCode = nullptr) const;

    // Puts `code` in force (the device's language when empty), and stores `code` as passed under
    // "currentLangKey" and `name` (the new language's "KEY_LANG_NAME" when empty) under
    // "currentLangName", without flushing.
    void setLangCode(const std::string& code, const std::string& name);

    // The stored "currentLangName", or "NO NAME" when the store has none.
    std::string getCurrentLangName() const;

    // "ru/NAME" when the language code in force is exactly "ru", otherwise "en/NAME".
    std::string fixVoiceoverPath(const std::string& name) const;

    // The language index in force (0 Russian, 1 English) and its code ("ru", "en", "de", ...).
    int getCurrentLanguage() const { return m_currentLanguage; }
    const std::string& getLangCode() const { return m_langCode; }

private:
    int m_currentLanguage = LocaEntry::kEnglish;
    std::map<std::string, LocaEntry> m_table;
    std::string m_langCode;
    const std::string m_fallbackText = "NO LOCA";
};

// The instance created at start-up.
extern LocaManager* g_locaMgr;
