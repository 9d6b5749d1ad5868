// Settings over the engine's user-defaults store: fixed-default reads, flushed writes, first-run marker.
#include "helpers/svh-utils/SettingsManager.h"

#include "engine/services/UserDefault.h"

SettingsManager* SettingsManager::ms_sharedInstance = nullptr;
SettingsManager* g_settingsManager = nullptr;

SettingsManager* SettingsManager::getInstance() {
    // The test and the creation are not locked, which is why calls must stay on one thread.
    if (!ms_sharedInstance) ms_sharedInstance = new SettingsManager();
    return ms_sharedInstance;
}

SettingsManager::SettingsManager() {
    // This pointer is set inside the constructor, while ms_sharedInstance is set by getInstance
    // once construction has returned.
    g_settingsManager = this;
}

eng::UserDefault& SettingsManager::store() {
    return *eng::UserDefault::getInstance();
}

void SettingsManager::setBool(const char* key, bool value) {
    store().setBoolForKey(key, value);
    // Flushing after each write means that a value is handed to storage before the setter returns;
    // the price is one flush per value when several are set in a row.
    store().flush();
}

void SettingsManager::setInt(const char* key, int value) {
    store().setIntegerForKey(key, value);
    store().flush();
}

void SettingsManager::setFloat(const char* key, float value) {
    store().setFloatForKey(key, value);
    store().flush();
}

void SettingsManager::setString(const char* key, const std::string& value) {
    store().setStringForKey(key, value);
    store().flush();
}

bool SettingsManager::getBool(const char* key) const {
    return store().getBoolForKey(key, false);
}

int SettingsManager::getInt(const char* key) const {
    return store().getIntegerForKey(key, 0);
}

float SettingsManager::getFloat(const char* key) const {
    return store().getFloatForKey(key, 0.f);
}

std::string SettingsManager::getString(const char* key) const {
    return store().getStringForKey(key, m_emptyText);
}

bool SettingsManager::isDefaultsSet() const {
    if (!store().getBoolForKey("isDefaultsSet", false)) return false;
    // The flag alone is not enough: a store with the flag set but version 3, or with no version
    // (read as 0), does not match 4 and counts as unset.
    return store().getIntegerForKey("configVersion", 0) == kConfigVersion;
}

void SettingsManager::onDefaultsSet() {
    setBool("adsReady", false);
    setInt("configVersion", kConfigVersion);
    setInt("startCounter", 0);
    // The flag goes last, so a first run interrupted before this line still reads as unset and the
    // defaults are written again.
    setBool("isDefaultsSet", true);
}
