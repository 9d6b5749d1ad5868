// The user-defaults store: typed values by string key, persisted in one file.
// The file is replaced atomically on flush (temporary file, fsync, rename). A corrupt file is logged,
// moved aside as FILE.corrupt, and the store starts empty. Main thread only.
#pragma once

#include <map>
#include <string>
#include <variant>

namespace eng {

class UserDefault {
public:
    // The process-wide store; its file is the one set by setFilePath, else
    // FileUtils::getWritablePath() + "UserDefault.json". Loaded on first use.
    static UserDefault* getInstance();
    // Chooses the store's file before first use (the host's command line, tests). Reloads from it.
    static void setFilePath(const std::string& path);
    const std::string& getFilePath() const { return m_path; }

    bool getBoolForKey(const char* key, bool defaultValue = false) const;
    int getIntegerForKey(const char* key, int defaultValue = 0) const;
    float getFloatForKey(const char* key, float defaultValue = 0.f) const;
    double getDoubleForKey(const char* key, double defaultValue = 0.0) const;
    std::string getStringForKey(const char* key, const std::string& defaultValue = "") const;

    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    void setStringForKey(const char* key, const std::string& value);

    bool hasKey(const char* key) const;
    void deleteValueForKey(const char* key);

    // Writes pending changes to the file; does nothing when nothing changed. False on an I/O error
    // (logged; the old file stays intact).
    bool flush();
    bool isDirty() const { return m_dirty; }

    using Value = std::variant<bool, int, float, double, std::string>;

private:
    explicit UserDefault(std::string path);
    void load();
    template <class T>
    T get(const char* key, T defaultValue) const;
    void set(const char* key, Value value);

    std::string m_path;
    std::map<std::string, Value> m_values;
    bool m_dirty = false;
};

}  // namespace eng
