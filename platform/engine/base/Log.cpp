// Log formatting and delivery to stderr and the log file, or to the innermost capture.
#include "Log.h"

#include <cstdarg>
#include <cstdio>

namespace eng {
namespace {

// Formats printf-style messages into LogLine values and passes them to deliverLogLine, which hands
// each one to the innermost LogCapture or, when none is installed, to the log file and stderr. The
// sinks and the console threshold are globals guarded by g_logMutex, while a capture guards its
// own lines with a second mutex. Delivery takes g_logMutex first and the capture's mutex second,
// so new code that needs both must keep that order. Formatting is finished before any lock is
// taken.
std::mutex g_logMutex;
LogCapture* g_capture = nullptr;
std::FILE* g_file = nullptr;
LogPriority g_consolePriority = LogPriority::Warn;

char priorityLetter(LogPriority p) {
    switch (p) {
        case LogPriority::Verbose: return 'V';
        case LogPriority::Debug: return 'D';
        case LogPriority::Info: return 'I';
        case LogPriority::Warn: return 'W';
        case LogPriority::Error: return 'E';
        case LogPriority::Fatal: return 'F';
    }
    return '?';
}

std::string vformat(const char* format, va_list args) {
    va_list copy;
    // The measuring pass uses up the list it is given, so it runs on a copy and leaves args intact
    // for the writing pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative n is a formatting error; it gives an empty message like n == 0, and never reaches
    // the cast to size_t.
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    // The extra one makes room for the terminator: for "ab" n is 2 and the limit 3, while a limit
    // of 2 would cut off the 'b'.
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

void writeLine(std::FILE* out, const LogLine& line) {
    if (line.channel == LogChannel::System)
        std::fprintf(out, "%c/%s: %s\n", priorityLetter(line.priority), line.tag.c_str(),
                     line.message.c_str());
    else
        std::fprintf(out, "eng: %s\n", line.message.c_str());
}

// Stderr, and the log file when one is open (callers hold g_logMutex).
void writeStderr(const LogLine& line) {
    if (g_file == nullptr) {
        writeLine(stderr, line);
        return;
    }
    writeLine(g_file, line);
    // Relies on the enumerators rising with severity: at the default Warn, an Info line stays in
    // the file and an Error line goes to both.
    if (line.priority >= g_consolePriority) writeLine(stderr, line);
}

}  // namespace

void deliverLogLine(LogLine&& line) {
    // Held until the line is stored, so the capture cannot be uninstalled between the null check
    // and the push.
    std::lock_guard lock(g_logMutex);
    if (g_capture == nullptr) {
        writeStderr(line);
        return;
    }
    // Echo uses the normal routing, so it also reaches an open log file; without echo a captured
    // line skips the file too.
    if (g_capture->m_echo) writeStderr(line);
    std::lock_guard captureLock(g_capture->m_mutex);
    g_capture->m_lines.push_back(std::move(line));
}

void systemLog(LogPriority priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = vformat(format, args);
    va_end(args);
    // A null tag becomes an empty one, since a std::string must not be built from a null pointer.
    deliverLogLine({LogChannel::System, priority, tag ? tag : "", std::move(message)});
}

void engineLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string message = vformat(format, args);
    va_end(args);
    deliverLogLine({LogChannel::Engine, LogPriority::Debug, {}, std::move(message)});
}

bool openLogFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    // Buffering has to be set before anything else is done with the stream, hence before g_file
    // makes it visible to other threads.
    if (file != nullptr) std::setvbuf(file, nullptr, _IOLBF, 0);  // every line whole, even if the app dies
    std::lock_guard lock(g_logMutex);
    if (g_file != nullptr) std::fclose(g_file);
    // A failed open stores null here after the previous file was closed, so lines go back to
    // stderr unfiltered.
    g_file = file;
    return file != nullptr;
}

void closeLogFile() {
    std::lock_guard lock(g_logMutex);
    if (g_file != nullptr) std::fclose(g_file);
    g_file = nullptr;
}

void setConsolePriority(LogPriority minimum) {
    std::lock_guard lock(g_logMutex);
    g_consolePriority = minimum;
}

LogCapture::LogCapture(bool echo) : m_echo(echo) {
    std::lock_guard lock(g_logMutex);
    m_outer = g_capture;
    g_capture = this;
}

LogCapture::~LogCapture() {
    std::lock_guard lock(g_logMutex);
    // Captures are scoped, so the innermost one is always the one going away.
    g_capture = m_outer;
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy made under the lock, so the caller can walk it while other threads keep
    // logging.
    return m_lines;
}

size_t LogCapture::count(std::string_view text) const {
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    // Counts lines, not occurrences: a message holding the text twice adds one, and an empty text
    // matches every line.
    for (const LogLine& l : m_lines)
        if (l.message.find(text) != std::string::npos) ++n;
    return n;
}

size_t LogCapture::assertionCount() const {
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    for (const LogLine& l : m_lines)
        if (l.channel == LogChannel::System && l.priority == LogPriority::Error && l.tag == kAssertTag) ++n;
    return n;
}

void LogCapture::clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

}  // namespace eng
