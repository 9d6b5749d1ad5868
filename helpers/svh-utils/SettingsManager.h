// The game's persisted settings: typed reads with fixed defaults and durable writes over the engine's
// user-defaults store, plus the first-run protocol (defaults written once per configuration version).
// Main thread only.
#pragma once

#include <string>

namespace eng {
class UserDefault;
}

class SettingsManager {
public:
    // Configuration version of the stored defaults; a store written under another one counts as unset.
    static constexpr int kConfigVersion = 4;

    // The one instance; null until created (start-up creates it first of all singletons).
    static SettingsManager* ms_sharedInstance;

    // The one instance, created and stored in ms_sharedInstance when it is still null.
    static SettingsManager* getInstance();

    // Publishes itself in g_settingsManager. The instance is never destroyed.
    SettingsManager();
    SettingsManager(const SettingsManager&) = delete;
    SettingsManager& operator=(const SettingsManager&) = delete;

    // Each setter writes the value under `key` and flushes the store at once.
    void setBool(const char* key, bool value);
    void setInt(const char* key, int value);
    void setFloat(const char* key, float value);
    void setString(const char* key, const std::string& value);

    // The stored value, or the fixed default when absent: false, 0, 0.0 and "".
    bool getBool(const char* key) const;
    int getInt(const char* key) const;
    float getFloat(const char* key) const;
    std::string getString(const char* key) const;

    // Whether the first-run defaults have been written for kConfigVersion.
    bool isDefaultsSet() const;
    // Marks the defaults as written: "adsReady" false, "configVersion" 4, "startCounter" 0, then
    // "isDefaultsSet" true, each flushed.
    void onDefaultsSet();

private:
    // The engine store, fetched on every use: the engine may re-point it at another file (tests, the
    // host's command line), which replaces the store object.
    static eng::UserDefault& store();

    const std::string m_emptyText;
};

// The instance created at start-up (set by the constructor).
extern SettingsManager* g_settingsManager;
