// The user-defaults store: load, typed access and atomic flush of one JSON file (format in
// UserDefaultFile.h).
#include "engine/services/UserDefault.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>
#include <simdjson.h>

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/base/UserFile.h"
#include "engine/core/Engine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefaultFile.h"

namespace eng {
namespace {

// Damaged files are kept as FILE.corrupt, FILE.corrupt.1 ... FILE.corrupt.99 (the last one is reused).
constexpr int kLastAsideNumber = 99;
// The game's dozen keys take a few hundred bytes; a larger file is not one the store wrote.
constexpr size_t kMaxFileBytes = 1024 * 1024;

// Kept outside the store, because it must survive the store's destruction in setFilePath and be
// there when the next one is made. Empty means the default file in the writable directory.
std::string& configuredPath() {
    static std::string path;
    return path;
}

// Without the isMade test, getInstance would create and load a store at exit just to flush
// nothing.
void flushAtExit() {
    if (Engine::isMade(EnginePart::Settings)) UserDefault::getInstance()->flush();
}

// write may accept only part of the bytes, so the loop continues from `done`; a call interrupted
// by a signal is repeated. On false, errno still holds the cause for the caller to log.
bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The name a damaged file at `path` is moved to: the first of FILE.corrupt, FILE.corrupt.1, ... that is
// free, else the last.
std::string asideName(const std::string& path) {
    std::string name = path + ".corrupt";
    struct stat st;
    // Each round tests the current name and, if it is taken, moves to the next. With FILE.corrupt
    // and FILE.corrupt.1 present, it stops at FILE.corrupt.2. FILE.corrupt.99 is returned
    // untested, and the rename then replaces it. lstat makes a dangling symbolic link count as
    // taken.
    for (int n = 1; n <= kLastAsideNumber && ::lstat(name.c_str(), &st) == 0; ++n)
        name = path + ".corrupt." + std::to_string(n);
    return name;
}

// Why the file could not hold this entry, or nullptr when it can: JSON has no NaN or infinity, and its
// parser takes only valid UTF-8.
const char* unstorable(std::string_view key, const UserDefault::Value& value) {
    if (!simdjson::validate_utf8(key)) return "the key is not valid UTF-8";
    return std::visit(
        [](const auto& v) -> const char* {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_floating_point_v<T>) {
                return std::isfinite(v) ? nullptr : "not a finite number";
            } else if constexpr (std::is_same_v<T, std::string>) {
                return simdjson::validate_utf8(v) ? nullptr : "not valid UTF-8";
            } else {
                return nullptr;
            }
        },
        value);
}

// A key as a log line can show it: when it is not valid UTF-8, every non-ASCII byte as \xNN.
std::string printableKey(std::string_view key) {
    if (simdjson::validate_utf8(key)) return std::string(key);
    std::string out;
    for (const char ch : key) {
        // Plain char may be signed: byte 0xe9 would then be negative, pass the test below as ASCII
        // and reach the log raw. As unsigned it is 233 and is printed as \xe9.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out;
}

// "/a/b.json" gives "/a", "/b.json" gives "/" and a bare "b.json" gives ".", so the result can be
// opened as a directory in each case.
std::string directoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    auto make = [] {
        std::string path = configuredPath();
        if (path.empty()) path = FileUtils::getInstance()->getWritablePath() + "UserDefault.json";
        // `make` can run again after setFilePath has destroyed the store, but the exit handler
        // must be registered just once.
        static bool registered = false;
        if (!registered) {
            registered = true;
            std::atexit(flushAtExit);
        }
        return new UserDefault(std::move(path));
    };
    // Pending changes are written before the store goes (a new file path, or the engine's teardown).
    auto flushAndDelete = [](void* store) {
        static_cast<UserDefault*>(store)->flush();
        delete static_cast<UserDefault*>(store);
    };
    return Engine::part<UserDefault>(EnginePart::Settings, make, flushAndDelete);
}

// The old store has its own copy of its path, so its pending changes still go to the old file
// although the new path is set first. The next getInstance loads from the new one.
void UserDefault::setFilePath(const std::string& path) {
    configuredPath() = path;
    Engine::destroy(EnginePart::Settings);
}

UserDefault::UserDefault(std::string path) : m_path(std::move(path)) { load(); }

void UserDefault::load() {
    // The file is the store's own: a link, pipe, device or directory in its place is set aside, never
    // followed, waited on or read without end.
    UserFileRead file = readUserFile(m_path, kMaxFileBytes, FinalLink::Refuse);
    if (file.status == UserFileRead::Status::Missing) return;
    if (file.status == UserFileRead::Status::Refused) {
        setAside("cannot read '" + m_path + "' (" + file.why + ")");
        return;
    }
    const std::string text = std::move(file.bytes);

    std::string why;
    std::map<std::string, Value> values;
    std::vector<userdefaults::DroppedKey> dropped;
    if (userdefaults::parse(text, values, why, dropped)) {
        for (const auto& d : dropped)
            engineLog("UserDefault: dropped the value for '%s' in '%s': %s", printableKey(d.key).c_str(),
                      m_path.c_str(), d.why);
        m_values = std::move(values);
        return;
    }
    setAside("'" + m_path + "' is corrupt (" + why + ")");
}

void UserDefault::setAside(const std::string& problem) {
    // Keep what the file holds instead of overwriting it at the next flush; the store starts empty.
    const std::string aside = asideName(m_path);
    // A rename needs rights on the directory, not on the file, so it can work even for a file that
    // could not be opened for reading.
    if (std::rename(m_path.c_str(), aside.c_str()) == 0) {
        engineLog("UserDefault: %s; moved aside to %s, starting empty", problem.c_str(), aside.c_str());
        return;
    }
    // From here the getters and setters work in memory only, and flush returns false once there
    // are changes.
    m_keepFile = true;
    engineLog("UserDefault: %s; could not move it aside to %s (%s), starting empty and keeping the file: "
              "changes will not be saved",
              problem.c_str(), aside.c_str(), std::strerror(errno));
}

namespace {

// A stored number read as another number type; the caller's default when the value does not fit that
// type (a plain cast of an out-of-range floating value is undefined behaviour).
template <class T, class V>
T convertNumber(V v, T defaultValue) {
    // These conversions need no range check. For bool any nonzero number is true, even 0.5; double
    // holds every int and float exactly; an int read as float may round, as 16777217 does to
    // 16777216.
    if constexpr (std::is_same_v<T, V> || std::is_same_v<T, bool> || std::is_same_v<T, double> ||
                  (std::is_floating_point_v<T> && std::is_integral_v<V>)) {
        return static_cast<T>(v);
    } else if constexpr (std::is_integral_v<T>) {
        // Truncation toward zero must land inside [min, max]: compare against the exact powers of two.
        const double d = static_cast<double>(v);
        // For a 32-bit int the open bounds are -2147483649 and 2147483648, both exact in double.
        // So 2147483647.9 passes and truncates to 2147483647, while 2147483648.0 gives the
        // default. Comparing with max itself would wrongly refuse the first.
        constexpr double kBelowMin = static_cast<double>(std::numeric_limits<T>::min()) - 1.0;
        constexpr double kAboveMax = -static_cast<double>(std::numeric_limits<T>::min());
        return d > kBelowMin && d < kAboveMax ? static_cast<T>(d) : defaultValue;
    } else {
        // A double read as a float.
        const float f = static_cast<float>(v);
        return std::isfinite(f) ? f : defaultValue;
    }
}

}  // namespace

template <class T>
T UserDefault::get(const char* key, T defaultValue) const {
    if (key == nullptr) return defaultValue;
    const auto it = m_values.find(key);
    if (it == m_values.end()) return defaultValue;
    return std::visit(
        [&](const auto& v) -> T {
            using V = std::decay_t<decltype(v)>;
            // The branches are chosen at compile time because the lambda is instantiated for every
            // stored type, and a string could not be converted to a number or back.
            if constexpr (std::is_same_v<T, std::string>) {
                if constexpr (std::is_same_v<V, std::string>) return v;
                else return defaultValue;
            } else {
                if constexpr (std::is_same_v<V, std::string>) return defaultValue;
                else return convertNumber<T>(v, defaultValue);
            }
        },
        it->second);
}

// T is deduced from the default value, so in each of these getters the type of `defaultValue`
// selects the conversion.
bool UserDefault::getBoolForKey(const char* key, bool defaultValue) const { return get(key, defaultValue); }
int UserDefault::getIntegerForKey(const char* key, int defaultValue) const { return get(key, defaultValue); }
float UserDefault::getFloatForKey(const char* key, float defaultValue) const { return get(key, defaultValue); }
double UserDefault::getDoubleForKey(const char* key, double defaultValue) const { return get(key, defaultValue); }
std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) const {
    return get(key, defaultValue);
}

void UserDefault::set(const char* key, Value value) {
    if (key == nullptr) {
        ENG_ASSERT_LOG();
        return;
    }
    // Checked before the map is touched, so a refused value leaves the earlier one in place and
    // the map holds only what serialise can write.
    if (const char* why = unstorable(key, value)) {
        engineLog("UserDefault: refused the value for '%s': %s", printableKey(key).c_str(), why);
        return;
    }
    // `value` is passed as a copy, because it is still needed below when the key already exists.
    auto [it, inserted] = m_values.try_emplace(key, value);
    if (!inserted) {
        // Variants compare by type as well as value: setting int 1 over bool true is a change,
        // while setting the same int again leaves the store clean and saves a file write.
        if (it->second == value) return;
        it->second = std::move(value);
    }
    m_dirty = true;
    if (trace::enabled()) {
        trace::Event event("settings.write");
        event.add("key", key);
        // Reads the map's entry, since `value` may have been moved from by now.
        std::visit([&](const auto& v) { event.add("value", v); }, it->second);
    }
}

void UserDefault::setBoolForKey(const char* key, bool value) { set(key, value); }
void UserDefault::setIntegerForKey(const char* key, int value) { set(key, value); }
void UserDefault::setFloatForKey(const char* key, float value) { set(key, value); }
void UserDefault::setDoubleForKey(const char* key, double value) { set(key, value); }
void UserDefault::setStringForKey(const char* key, const std::string& value) { set(key, value); }

bool UserDefault::hasKey(const char* key) const { return key != nullptr && m_values.count(key) != 0; }

void UserDefault::deleteValueForKey(const char* key) {
    if (key != nullptr && m_values.erase(key) != 0) m_dirty = true;
}

bool UserDefault::flush() {
    if (!m_dirty) return true;
    if (m_keepFile) {
        engineLog("UserDefault: not saving '%s': the file there could be neither read nor moved aside",
                  m_path.c_str());
        return false;
    }
    const std::string bytes = userdefaults::serialise(m_values);
    const std::string temp = m_path + ".tmp";
    // Created afresh, never opened through whatever was left or planted there (a link would make the
    // write land wherever it points); what cannot be removed makes the exclusive open fail.
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        engineLog("UserDefault: cannot write '%s': %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temp.c_str(), m_path.c_str()) != 0) {
        engineLog("UserDefault: flush of '%s' failed: %s", m_path.c_str(),
                  std::strerror(written && closed ? errno : writeErrno));
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dirFd = ::open(directoryOf(m_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    m_dirty = false;
    trace::Event("settings.flush").add("file", m_path).add("keys", static_cast<int64_t>(m_values.size()));
    if (s_afterFlush) s_afterFlush();
    return true;
}

}  // namespace eng
