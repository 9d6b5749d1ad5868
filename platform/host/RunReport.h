// What a headless run did, read back from its trace: the levels visited, the sounds played, the
// settings written, the reminders scheduled and the screenshots taken. Feeds the end-of-run summary and
// the contact sheet.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace eng::host {

struct RunReport {
    struct Timed {
        double t = 0.0;
        std::string text;
    };
    std::vector<Timed> levels;     // "level.change": the level's name
    std::vector<Timed> sounds;     // "sound.play": the sound's file
    std::vector<Timed> settings;   // "settings.write": "key=value"
    std::vector<Timed> reminders;  // "notify.push": the reminder's text
    // "screenshot" (those written): the file, and the level last changed to before it (empty: none).
    struct Stop {
        double t = 0.0;
        std::string file;
        std::string level;
    };
    std::vector<Stop> stops;
    // Why the trace could not be read back (it is not a regular file, or holds more than was written);
    // empty when it was, or when there is none.
    std::string unreadable;
};

// Reads a trace file (JSON lines as docs/trace.md lists them), at most `maxBytes` of it (what the run
// wrote); lines that are not trace lines are skipped. A missing file gives an empty report.
RunReport readRunReport(const std::string& traceFile, uint64_t maxBytes);

// The value of the top-level field `key` of one trace line: a string without its quotes (escapes
// resolved), or a number or literal as written; empty when absent.
std::string traceField(const std::string& line, const std::string& key);

// The short summary printed after a headless run.
void printRunSummary(const RunReport& report, std::FILE* out);

}  // namespace eng::host
