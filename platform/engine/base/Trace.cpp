// Trace line building and delivery to a file and/or the innermost capture.
#include "Trace.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace eng::trace {
namespace {

// Builds one-line JSON objects and sends each to the open file, the innermost capture, or both. An
// Event decides at construction whether anyone is listening, its add calls extend a private string
// without locking, and its destructor closes the object and calls deliver. g_mutex guards the
// file, byte count, capture pointer and clock, and is taken before a capture's own mutex.
std::mutex g_mutex;
FILE* g_file = nullptr;
uint64_t g_fileBytes = 0;
Capture* g_capture = nullptr;
std::function<double()> g_clock;

void appendKey(std::string& out, std::string_view key) {
    // The comma needs no first-field check because the Event constructor has already written "t"
    // and "kind".
    out += ',';
    appendJsonString(out, key);
    out += ':';
}

}  // namespace

bool enabled() {
    std::lock_guard lock(g_mutex);
    return g_file != nullptr || g_capture != nullptr;
}

bool openFile(const std::string& path) {
    std::lock_guard lock(g_mutex);
    if (g_file) std::fclose(g_file);
    g_file = std::fopen(path.c_str(), "w");
    // Reset only on opening, so fileBytes still reports the total after closeFile.
    g_fileBytes = 0;
    return g_file != nullptr;
}

void closeFile() {
    std::lock_guard lock(g_mutex);
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
}

uint64_t fileBytes() {
    std::lock_guard lock(g_mutex);
    return g_fileBytes;
}

void setClock(std::function<double()> clock) {
    std::lock_guard lock(g_mutex);
    g_clock = std::move(clock);
}

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char ch : text) {
        // Where char is signed, UTF-8 bytes above 0x7f would be negative and fall into the
        // control-character branch; as unsigned they are copied unchanged.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

Event::Event(std::string_view kind) : m_active(false) {
    double t = 0.0;
    {
        // One look under the lock decides whether anyone listens and reads the clock.
        std::lock_guard lock(g_mutex);
        m_active = g_file != nullptr || g_capture != nullptr;
        if (!m_active) return;
        // The clock runs with g_mutex held, so it must not emit an event or call other functions
        // that take this mutex, or the thread would deadlock.
        if (g_clock) t = g_clock();
    }
    char buf[48];
    // A time of 12.3674 starts the line as {"t":12.367,"kind": and the kind follows as an escaped
    // string.
    std::snprintf(buf, sizeof buf, "{\"t\":%.3f,\"kind\":", t);
    m_line = buf;
    appendJsonString(m_line, kind);
}

Event::~Event() {
    if (!m_active) return;
    m_line += '}';
    // The sinks are looked up again in deliver, so a line is dropped if its listener has gone
    // since construction.
    deliver(std::move(m_line));
}

Event& Event::add(std::string_view key, std::string_view value) {
    if (!m_active) return *this;
    appendKey(m_line, key);
    appendJsonString(m_line, value);
    return *this;
}

Event& Event::add(std::string_view key, int64_t value) {
    if (!m_active) return *this;
    appendKey(m_line, key);
    m_line += std::to_string(value);
    return *this;
}

Event& Event::add(std::string_view key, double value) {
    if (!m_active) return *this;
    appendKey(m_line, key);
    // JSON has no literal for NaN or infinity.
    if (!std::isfinite(value)) {
        m_line += "null";
        return *this;
    }
    char buf[32];
    // Keeps six significant digits, so 1234567.0 is written as 1.23457e+06; the int64_t overload
    // keeps every digit.
    std::snprintf(buf, sizeof buf, "%.6g", value);
    m_line += buf;
    return *this;
}

Event& Event::add(std::string_view key, bool value) {
    if (!m_active) return *this;
    appendKey(m_line, key);
    m_line += value ? "true" : "false";
    return *this;
}

void deliver(std::string&& line) {
    std::lock_guard lock(g_mutex);
    if (g_file) {
        std::fputs(line.c_str(), g_file);
        std::fputc('\n', g_file);
        // Flushing each line lets a read-back of the file find the bytes that fileBytes counts.
        std::fflush(g_file);
        // The size, plus one for the newline, must be read before the capture branch moves the
        // string away.
        g_fileBytes += line.size() + 1;
    }
    if (g_capture) {
        std::lock_guard captureLock(g_capture->m_mutex);
        g_capture->m_lines.push_back(std::move(line));
    }
}

Capture::Capture() {
    std::lock_guard lock(g_mutex);
    m_outer = g_capture;
    g_capture = this;
}

Capture::~Capture() {
    std::lock_guard lock(g_mutex);
    g_capture = m_outer;
}

std::vector<std::string> Capture::lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::vector<std::string> Capture::ofKind(std::string_view kind) const {
    std::string needle = "\"kind\":";
    // Escaping the kind as the constructor does makes the text comparable, and the closing quote
    // stops "sound" from matching "sound.play".
    appendJsonString(needle, kind);
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const std::string& l : m_lines)
        if (l.find(needle) != std::string::npos) out.push_back(l);
    return out;
}

void Capture::clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

}  // namespace eng::trace
