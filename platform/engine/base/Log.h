// The two logs: the system log (priority-tagged lines) and the engine log (diagnostics).
// Both are safe to call from any thread. Lines go to stderr (and the log file, when one is open) unless a
// capture is installed.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogPriority { Verbose = 2, Debug, Info, Warn, Error, Fatal };
enum class LogChannel { System, Engine };

// Tag of the assertion lines written by ENG_ASSERT_LOG.
inline constexpr const char* kAssertTag = "assert";

// One line to the system log, printf-style, under a tag.
void systemLog(LogPriority priority, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// One diagnostic line to the engine log, printf-style.
void engineLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

struct LogLine {
    LogChannel channel;
    LogPriority priority;
    std::string tag;  // empty for the engine log
    std::string message;
};

// Captures every line written while it lives (tests); lines still go to stderr when `echo` is set.
// Captures nest: the innermost one receives the lines.
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    // Number of captured lines whose message contains `text`.
    size_t count(std::string_view text) const;
    bool contains(std::string_view text) const { return count(text) > 0; }
    // Number of assertion lines (error priority, assertion tag).
    size_t assertionCount() const;
    void clear();

private:
    friend void deliverLogLine(LogLine&&);
    mutable std::mutex m_mutex;
    std::vector<LogLine> m_lines;
    bool m_echo;
    LogCapture* m_outer;
};

void deliverLogLine(LogLine&& line);

// The log file: while it is open every line is written to it, and stderr gets only the lines of at least
// the console's priority (engine lines count as Debug). Without it stderr gets every line. Opening
// truncates the file; false (and no file) when it cannot be written. Any thread.
bool openLogFile(const std::string& path);
void closeLogFile();
// The lowest priority shown on stderr while the log file is open (default Warn).
void setConsolePriority(LogPriority minimum);

}  // namespace eng

// A broken programming assumption: one error line "FILE function:FUNC line:N" under the assertion tag.
#define ENG_ASSERT_LOG()                                                                                  \
    ::eng::systemLog(::eng::LogPriority::Error, ::eng::kAssertTag, "%s function:%s line:%d", __FILE__, \
                     __func__, __LINE__)

// Logs the assertion line when `cond` is false; evaluates to `cond`.
#define ENG_CHECK(cond) ((cond) ? true : (ENG_ASSERT_LOG(), false))
