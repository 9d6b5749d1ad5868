// Text lookup in the language in force, the language choice and the voice-over folders.
#include "Classes/LocaManager.h"

#include <cstring>

#include "Classes/LocaTable.h"
#include "engine/services/Device.h"
#include "engine/services/UserDefault.h"

// Looks texts up in a table filled once, at construction, and keeps the language choice in the
// user-defaults store. setLangCode sets two things that belong together: the index, which picks
// the column of the table, and the code, which picks the voice-over folder. The constructor fills
// the table first, because setLangCode may look up the language's own name in it.
LocaManager* LocaManager::ms_sharedInstance = nullptr;
LocaManager* g_locaMgr = nullptr;

namespace {
constexpr const char* kLangKeySetting = "currentLangKey";
constexpr const char* kLangNameSetting = "currentLangName";
}  // namespace

LocaEntry::LocaEntry(const char* russian, const char* english)
    : texts{russian ? russian : "", english ? english : ""} {}

LocaManager* LocaManager::getInstance() {
    // The constructor does not register itself, so whoever creates the instance must store the
    // pointer.
    if (!ms_sharedInstance) ms_sharedInstance = new LocaManager();
    if (!g_locaMgr) g_locaMgr = ms_sharedInstance;
    return ms_sharedInstance;
}

LocaManager::LocaManager() {
    locaFillTable(m_table);
    const eng::UserDefault& store = *eng::UserDefault::getInstance();
    const std::string storedCode = store.getStringForKey(kLangKeySetting, "");
    const std::string storedName = store.getStringForKey(kLangNameSetting, "");
    setLangCode(storedCode, storedName);
}

int LocaManager::getLanguageWithCode(const char* code) const {
    // The match is exact and case-sensitive: "ru-RU" and "RU" both give English.
    return code && std::strcmp(code, "ru") == 0 ? LocaEntry::kRussian : LocaEntry::kEnglish;
}

const std::string& LocaManager::getValue(const char* key, const char* langCode) const {
    if (!key) return m_fallbackText;
    const int language = langCode ? getLanguageWithCode(langCode) : m_currentLanguage;
    const auto it = m_table.find(key);
    if (it == m_table.end() || it->second.texts[language].empty()) return m_fallbackText;
    return it->second.texts[language];
}

void LocaManager::setLangCode(const std::string& code, const std::string& name) {
    // With an empty code on a German device this becomes "de": texts come from the English column
    // and voices from "en/". The store still receives the empty code, so the next launch asks the
    // device again.
    m_langCode = code.empty() ? eng::Device::getLanguageCode() : code;
    m_currentLanguage = getLanguageWithCode(m_langCode.c_str());
    // Needs the new index already set, since getValue without a code reads the current language.
    const std::string displayName = name.empty() ? getValue("KEY_LANG_NAME") : name;

    eng::UserDefault& store = *eng::UserDefault::getInstance();
    store.setStringForKey(kLangKeySetting, code);
    store.setStringForKey(kLangNameSetting, displayName);
}

std::string LocaManager::getCurrentLangName() const {
    return eng::UserDefault::getInstance()->getStringForKey(kLangNameSetting, "NO NAME");
}

std::string LocaManager::fixVoiceoverPath(const std::string& name) const {
    return (m_langCode == "ru" ? "ru/" : "en/") + name;
}
