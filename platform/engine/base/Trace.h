// The trace of observable effects: one JSON object per line, e.g.
//   {"t":12.367,"kind":"sound.play","name":"res/sounds/en/p-1.ogg","handle":3}
// "t" is the director's clock in seconds (0 until a clock is installed). Any thread may emit.
// Kinds in use are listed in docs/trace.md.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eng::trace {

// Builds one line and emits it when destroyed:  trace::Event("url.open").add("url", url);
class Event {
public:
    explicit Event(std::string_view kind);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Event& add(std::string_view key, std::string_view value);
    Event& add(std::string_view key, const char* value) { return add(key, std::string_view(value ? value : "")); }
    Event& add(std::string_view key, const std::string& value) { return add(key, std::string_view(value)); }
    Event& add(std::string_view key, int64_t value);
    Event& add(std::string_view key, int value) { return add(key, static_cast<int64_t>(value)); }
    Event& add(std::string_view key, unsigned value) { return add(key, static_cast<int64_t>(value)); }
    Event& add(std::string_view key, double value);
    Event& add(std::string_view key, float value) { return add(key, static_cast<double>(value)); }
    Event& add(std::string_view key, bool value);

private:
    std::string m_line;
    bool m_active;
};

// True when a file or a capture receives lines; callers may skip costly preparation otherwise.
bool enabled();

// Writes lines to a file (truncated) until closeFile; returns false when it cannot be opened.
bool openFile(const std::string& path);
void closeFile();
// The bytes handed to the file since it was opened (what a read-back of it may find).
uint64_t fileBytes();

// Supplies "t" for every line (the director installs its clock). Null restores 0.
void setClock(std::function<double()> clock);

// Appends `text` to `out` as a JSON string literal with quotes and escapes.
void appendJsonString(std::string& out, std::string_view text);

// Captures lines while it lives (tests). Captures nest: the innermost one receives the lines.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::vector<std::string> lines() const;
    // Lines whose "kind" equals `kind`.
    std::vector<std::string> ofKind(std::string_view kind) const;
    void clear();

private:
    friend void deliver(std::string&& line);
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    Capture* m_outer;
};

void deliver(std::string&& line);

}  // namespace eng::trace
