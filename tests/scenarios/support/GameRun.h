// Runs the real game executable headless in virtual time over the generated resource pack, with a
// scripted session, and reads back what it did: the trace, the screenshots, the log and the user's files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace tovo::scenario {

// One line of the trace: the clock, the kind and the other fields in their JSON spelling.
struct TraceEvent {
    double t = 0.0;
    std::string kind;
    std::vector<std::pair<std::string, std::string>> fields;  // key, JSON text ("\"ru/p-1\"", 3, true)

    // The field's text (a string without its quotes), or empty when the event has no such field.
    std::string get(const std::string& key) const;
    // The field's JSON text, or empty.
    std::string json(const std::string& key) const;
    double number(const std::string& key, double fallback = 0.0) const;
};

class Trace {
public:
    // Parses a JSON-lines trace; a line that is not an object makes the whole trace invalid (`valid()`).
    static Trace parse(const std::string& text);

    bool valid() const { return m_valid; }
    const std::vector<TraceEvent>& events() const { return m_events; }
    // Events of `kind` whose field `key` (if given) equals `value`, in time order.
    std::vector<TraceEvent> all(const std::string& kind, const std::string& key = {},
                                const std::string& value = {}) const;
    std::optional<TraceEvent> first(const std::string& kind, const std::string& key = {},
                                    const std::string& value = {}) const;
    // The names of the levels changed to, in order.
    std::vector<std::string> levels() const;
    // The clock of each event of `kind` (with `key` equal to `value` if given), in time order.
    std::vector<double> times(const std::string& kind, const std::string& key = {},
                              const std::string& value = {}) const;
    // Events of `kind` from `from` (inclusive) to `to` (exclusive).
    std::vector<TraceEvent> between(double from, double to, const std::string& kind) const;

private:
    std::vector<TraceEvent> m_events;
    bool m_valid = true;
};

struct RunOptions {
    std::string script;                  // the session's commands, one per line
    std::vector<std::string> arguments;  // more options for the game (e.g. "--lang", "en")
    std::string environment;             // "NAME=value ..." put before the command (TZ, libfaketime)
    double seconds = 0.0;                // --seconds when above 0
    std::vector<std::string> variables;  // whole "NAME=value" entries (values may hold blanks)
    std::string resources;               // pack root for --resources; empty: packDir()
};

struct RunResult {
    int exitStatus = -1;
    std::string log;  // stdout and stderr
    Trace trace;
};

// A scratch folder with the data directory ("data") and the output folder ("out") of one or more runs.
class GameRun {
public:
    GameRun();
    // Runs the game once; the data directory is kept between runs of the same object.
    RunResult run(const RunOptions& options);
    // Starts the game without waiting (its output goes to the log file `logName`); answers its process id.
    int spawn(const RunOptions& options, const std::string& logName);
    // Reads back what a spawned run left (after it was waited for).
    RunResult collect(int exitStatus, const std::string& logName) const;

    std::string dataFile(const std::string& name) const { return m_dir.file("data/" + name); }
    std::string outFile(const std::string& name) const { return m_dir.file("out/" + name); }
    const test::TempDir& dir() const { return m_dir; }

private:
    // The program and its arguments, and the environment's additions, of one run.
    std::vector<std::string> commandLine(const RunOptions& options);
    std::vector<std::string> environment(const RunOptions& options) const;

    test::TempDir m_dir;
    int m_runs = 0;
};

// Where the generated pack lives (TOVO_PACK_DIR); empty when it has not been built.
std::string packDir();

}  // namespace tovo::scenario
