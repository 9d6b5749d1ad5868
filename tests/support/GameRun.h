// The one way the tests run the real game executable and read back what it did: the trace, the console
// and system log, the screenshots and the user's files; and where the generated resource pack is.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TempDir.h"

namespace tovo::test {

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

    std::string line;  // the whole line as written
};

class Trace {
public:
    // Parses a JSON-lines trace; a line that is not an object makes the whole trace invalid (`valid()`).
    static Trace parse(const std::string& text);
    // parse() of a trace file; a missing file gives an empty trace.
    static Trace read(const std::string& file);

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
    int exitStatus = -1;    // 128 + the signal when a signal ended it, -1 when it could not be run
    std::string log;        // the console: stdout and stderr
    std::string systemLog;  // OUT/system.log (GameRun's runs)
    Trace trace;            // OUT/trace.jsonl (GameRun's runs)
};

// One run of the game with `arguments` and `environment` ("NAME=value"), both words separated by blanks
// (no quoting), over the inherited environment with two software-renderer threads and the leak
// suppressions; the console goes to DIR/game-log.txt. Only the exit status and the console are read back.
RunResult runGame(const TempDir& dir, const std::string& environment, const std::string& arguments);

// A scratch folder with the data directory ("data") and the output folder ("out") of one or more runs.
class GameRun {
public:
    GameRun();
    // Runs the game once; the data directory is kept between runs of the same object.
    RunResult run(const RunOptions& options);
    // Starts the game without waiting (its console goes to the file `logName`); answers its process id.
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

// The generated resource pack's root (TOVO_PACK_DIR from the environment, else the build's); empty when it
// has not been built (its boot screen's scene file is missing).
std::string packDir();

// For a test over the pack (in its body or SetUp, then ASSERT_NO_FATAL_FAILURE or HasFatalFailure): a
// fatal failure saying how to build the pack when it has not been built. The pack tests depend on the
// targets that build it, so a missing pack is a broken build, not a reason to skip.
void requirePack();

// The lines of a trace file whose "kind" is `kind`, in order, as written.
std::vector<std::string> traceLines(const std::string& traceFile, const std::string& kind);

// Width and height from a PNG file's header; {0, 0} when the file is not a PNG.
std::pair<int, int> pngSize(const std::string& file);

}  // namespace tovo::test
