// The user-defaults store: typed values by string key, persisted in one file.
// The file is replaced atomically on flush (a fresh temporary file, fsync, rename: a link in the way is
// replaced, never written through). A corrupt or unreadable file (one that is not a regular file, a link
// among them, or is larger than 1 MiB) is logged, moved aside as FILE.corrupt (FILE.corrupt.1 ... .99 when
// that is taken), and the store starts empty; one that cannot be moved aside is never replaced. A number
// its type cannot hold (a float beyond the float range, an int beyond 32 bits or with a fraction, any
// number beyond 64 bits or the double range) is logged and dropped with its key alone; the rest of the
// file loads. Main thread only.
#pragma once

#include <functional>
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
    // Called after each flush that replaced the file (a browser's host copies it to its persistent store).
    static void setAfterFlush(std::function<void()> hook) { s_afterFlush = std::move(hook); }
    const std::string& getFilePath() const { return m_path; }

    // A value stored as another number type is converted; one that does not fit the asked type gives
    // `defaultValue`, as does a string asked for as a number or the other way round.
    bool getBoolForKey(const char* key, bool defaultValue = false) const;
    int getIntegerForKey(const char* key, int defaultValue = 0) const;
    float getFloatForKey(const char* key, float defaultValue = 0.f) const;
    double getDoubleForKey(const char* key, double defaultValue = 0.0) const;
    std::string getStringForKey(const char* key, const std::string& defaultValue = "") const;

    // Setters refuse (one log line; the key keeps its value) what the file could not hold: a key or
    // string that is not valid UTF-8, a float or double that is NaN or infinite.
    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    void setStringForKey(const char* key, const std::string& value);

    bool hasKey(const char* key) const;
    void deleteValueForKey(const char* key);

    // Writes pending changes to the file; does nothing when nothing changed. False on an I/O error, or
    // when the file found at load could be neither read nor moved aside (logged; the old file stays
    // intact).
    bool flush();
    bool isDirty() const { return m_dirty; }

    using Value = std::variant<bool, int, float, double, std::string>;

private:
    static inline std::function<void()> s_afterFlush;
    explicit UserDefault(std::string path);
    void load();
    // Moves a file that could not be loaded out of the way of the next flush; `problem` says why.
    void setAside(const std::string& problem);
    template <class T>
    T get(const char* key, T defaultValue) const;
    void set(const char* key, Value value);

    std::string m_path;
    std::map<std::string, Value> m_values;
    bool m_dirty = false;
    // The file at m_path could not be loaded nor moved aside: flush must not replace it.
    bool m_keepFile = false;
};

}  // namespace eng
