// Reads the Java part's pending-reminders file in tests: a header line, then one reminder per line
// as due-milliseconds, identifier, message, title and extra separated by tabs.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tovo::test {

struct PendingReminder {
    int64_t dueMillis = 0;
    std::string id, message, title, extra;
};

inline constexpr const char* kPendingRemindersHeader = "tovosport-reminders\t1";

// The reminders of the file at `path`; `header` receives its first line.
inline std::vector<PendingReminder> readPendingReminders(const std::string& path,
                                                         std::string* header = nullptr) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    if (header) *header = line;
    std::vector<PendingReminder> result;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream s(line);
        for (std::string field; std::getline(s, field, '\t');) f.push_back(field);
        while (f.size() < 5) f.emplace_back();  // a trailing empty field
        result.push_back({std::stoll(f[0]), f[1], f[2], f[3], f[4]});
    }
    return result;
}

}  // namespace tovo::test
