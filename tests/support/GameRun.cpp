// The game run by a test: one process per run, its outputs parsed after it exits.
#include "tests/support/GameRun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <simdjson.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/support/Process.h"

namespace tovo::test {

// Runs the game executable in a child process and turns the files it leaves behind into values a
// test can check. A run goes from building the command line and environment, through starting and
// waiting for the process, to reading the console log, system log and trace out of the scratch
// folder. The trace becomes a list of events in file order, and the queries scan that list and
// hand back copies. Starting a run deletes the previous output folder, so results have to be
// collected before the same object starts again.
std::string TraceEvent::json(const std::string& key) const {
    for (const auto& [k, v] : fields) {
        if (k == key) return v;
    }
    return {};
}

// Text that starts with a quote is parsed once more to undo its JSON escapes, so "\"ru/p-1\""
// becomes ru/p-1, while 3 or true is returned as spelled.
std::string TraceEvent::get(const std::string& key) const {
    const std::string text = json(key);
    if (text.size() < 2 || text.front() != '"') return text;
    simdjson::dom::parser parser;
    std::string_view s;
    if (parser.parse(text).get(s) != simdjson::SUCCESS) return text;
    // The view points into the parser's own buffer, which dies on return, so the text is copied
    // out.
    return std::string(s);
}

// Going through get() lets a quoted number count too. Only a leading number is needed: "12abc"
// gives 12, while "true" gives the fallback.
double TraceEvent::number(const std::string& key, double fallback) const {
    const std::string text = get(key);
    if (text.empty()) return fallback;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() ? fallback : value;
}

// A line that fails to parse is skipped but the rest are still read, so a trace cut off in its
// last line keeps its earlier events while valid() turns false.
Trace Trace::parse(const std::string& text) {
    Trace trace;
    simdjson::dom::parser parser;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        simdjson::dom::object object;
        if (parser.parse(line).get(object) != simdjson::SUCCESS) {
            trace.m_valid = false;
            continue;
        }
        TraceEvent event;
        event.line = line;
        // The parser is reused for the next line, which invalidates this object, so everything
        // kept is copied into strings here.
        for (auto [key, value] : object) {
            if (key == "t") {
                double t = 0;
                if (value.get_double().get(t) == simdjson::SUCCESS) event.t = t;
            } else if (key == "kind") {
                std::string_view kind;
                if (value.get_string().get(kind) == simdjson::SUCCESS) event.kind = std::string(kind);
            } else {
                // Strings keep their quotes in this form, which is how get() tells them from
                // numbers and booleans.
                event.fields.emplace_back(std::string(key), simdjson::minify(value));
            }
        }
        // An event without a kind marks the trace invalid yet stays in the list.
        if (event.kind.empty()) trace.m_valid = false;
        trace.m_events.push_back(std::move(event));
    }
    return trace;
}

// Empty text parses to no events with valid() still true, so validity alone does not show that the
// game wrote a trace.
Trace Trace::read(const std::string& file) {
    return parse(TempDir::read(file));
}

std::vector<TraceEvent> Trace::all(const std::string& kind, const std::string& key,
                                   const std::string& value) const {
    std::vector<TraceEvent> out;
    for (const TraceEvent& e : m_events) {
        // The comparison is on get()'s text, so 3 and "3" both match "3". An empty value also
        // matches events that lack the field.
        if (e.kind == kind && (key.empty() || e.get(key) == value)) out.push_back(e);
    }
    return out;
}

std::optional<TraceEvent> Trace::first(const std::string& kind, const std::string& key,
                                       const std::string& value) const {
    for (const TraceEvent& e : m_events) {
        if (e.kind == kind && (key.empty() || e.get(key) == value)) return e;
    }
    return std::nullopt;
}

std::vector<std::string> Trace::levels() const {
    std::vector<std::string> names;
    for (const TraceEvent& e : all("level.change")) names.push_back(e.get("name"));
    return names;
}

std::vector<double> Trace::times(const std::string& kind, const std::string& key,
                                 const std::string& value) const {
    std::vector<double> out;
    for (const TraceEvent& e : all(kind, key, value)) out.push_back(e.t);
    return out;
}

std::vector<TraceEvent> Trace::between(double from, double to, const std::string& kind) const {
    std::vector<TraceEvent> out;
    for (const TraceEvent& e : m_events) {
        // The half-open range lets neighbouring windows share a bound: an event at 5 is in 5 to 10
        // but not in 0 to 5.
        if (e.kind == kind && e.t >= from && e.t < to) out.push_back(e);
    }
    return out;
}

std::string packDir() {
    const char* dir = std::getenv("TOVO_PACK_DIR");
    // A variable that is set but empty counts as unset. A non-empty one replaces the default
    // outright, with no falling back if no pack is there.
    const std::string path = dir != nullptr && *dir != '\0' ? dir : TOVO_PACK_DIR_DEFAULT;
    std::error_code ec;
    return std::filesystem::is_regular_file(path + "/res/sc-bootscreen.csb", ec) ? path : std::string();
}

void requirePack() {
    // FAIL() returns from this function only, so the caller has to check for the fatal failure
    // itself.
    if (packDir().empty())
        FAIL() << "no resource pack at " << TOVO_PACK_DIR_DEFAULT << ": build the target tovo_pack";
}

std::vector<std::string> traceLines(const std::string& traceFile, const std::string& kind) {
    std::vector<std::string> lines;
    for (const TraceEvent& event : Trace::read(traceFile).all(kind)) lines.push_back(event.line);
    return lines;
}

std::pair<int, int> pngSize(const std::string& file) {
    const std::string bytes = TempDir::read(file);
    // 24 bytes cover the 8-byte signature, the first chunk's length and type (4 each), then width
    // at 16 and height at 20.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    const auto be32 = [&](size_t at) {
        // Big-endian: 00 00 02 80 gives 640. The casts keep bytes from 0x80 up from turning
        // negative where char is signed.
        return (static_cast<unsigned char>(bytes[at]) << 24) |
               (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    return {be32(16), be32(20)};
}

namespace {

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

std::string leakSuppressions() {
    return "LSAN_OPTIONS=suppressions=" + std::string(TOVO_LSAN_SUPPRESSIONS) + ":print_suppressions=0";
}

}  // namespace

RunResult runGame(const TempDir& dir, const std::string& environment, const std::string& arguments) {
    ProcessSpec spec;
    spec.argv = {TOVO_GAME_EXE};
    for (std::string& word : words(arguments)) spec.argv.push_back(std::move(word));
    spec.environment = {"LP_NUM_THREADS=2", leakSuppressions()};
    for (std::string& word : words(environment)) spec.environment.push_back(std::move(word));
    spec.output = dir.file("game-log.txt");
    RunResult result;
    result.exitStatus = runProcess(spec);
    result.log = TempDir::read(spec.output);
    return result;
}

GameRun::GameRun() {
    std::filesystem::create_directories(m_dir.path() / "data");
}

std::vector<std::string> GameRun::commandLine(const RunOptions& options) {
    ++m_runs;
    const std::string out = m_dir.file("out");
    // Without this, a run that dies early would be judged by the trace of the run before it.
    std::filesystem::remove_all(out);
    const std::string script = m_dir.write("script-" + std::to_string(m_runs) + ".txt", options.script);
    std::vector<std::string> argv = {
        TOVO_GAME_EXE, "--resources",      options.resources.empty() ? packDir() : options.resources,
        "--data-dir",  m_dir.file("data"), "--out",
        out,           "--script",         script};
    if (options.seconds > 0) {
        argv.push_back("--seconds");
        // std::to_string writes six decimals, so 2.5 is passed as 2.500000.
        argv.push_back(std::to_string(options.seconds));
    }
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
    return argv;
}

std::vector<std::string> GameRun::environment(const RunOptions& options) const {
    std::vector<std::string> env = {"LP_NUM_THREADS=1", "TOVO_HEADLESS=1", leakSuppressions()};
    for (std::string& word : words(options.environment)) env.push_back(std::move(word));
    // These entries bypass words(), which would cut a value at its blanks.
    env.insert(env.end(), options.variables.begin(), options.variables.end());
    return env;
}

RunResult GameRun::run(const RunOptions& options) {
    // commandLine() raises m_runs only later, inside spawn(), hence the + 1: the first run gets
    // log-1.txt beside script-1.txt.
    const std::string logName = "log-" + std::to_string(m_runs + 1) + ".txt";
    return collect(waitProcess(spawn(options, logName)), logName);
}

// The caller must wait for the returned id before calling collect(). Spawning again from the same
// object while the first process runs would remove the output folder under it.
int GameRun::spawn(const RunOptions& options, const std::string& logName) {
    return spawnProcess({commandLine(options), environment(options), m_dir.file(logName)});
}

namespace {

void noteVirtualTime(const Trace& trace) {
    // The scenario-suite benchmark sums the virtual time of every run from this ledger (one number a line;
    // an appended short line is written whole even when several suites run at once).
    const char* ledger = std::getenv("TOVO_SCENARIO_LEDGER");
    const auto exit = trace.first("app.exit");
    // A run whose trace has no app.exit event, such as one that was killed, adds nothing to the
    // ledger.
    if (ledger == nullptr || *ledger == '\0' || !exit) return;
    const int fd = ::open(ledger, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return;
    const std::string line = std::to_string(exit->t) + "\n";
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    ::close(fd);
}

}  // namespace

RunResult GameRun::collect(int exitStatus, const std::string& logName) const {
    RunResult result;
    result.exitStatus = exitStatus;
    result.log = TempDir::read(m_dir.file(logName));
    result.systemLog = TempDir::read(m_dir.file("out/system.log"));
    result.trace = Trace::read(m_dir.file("out/trace.jsonl"));
    noteVirtualTime(result.trace);
    return result;
}

}  // namespace tovo::test
