// The game run by a scenario: one process per run, its outputs parsed after it exits.
#include "tests/scenarios/support/GameRun.h"

#include <simdjson.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace tovo::scenario {

// Runs the game as a child process and turns the log and trace it leaves behind into values a test
// can query. run() spawns, waits and collects in one go. A test that needs the pid calls spawn()
// and collect() itself and must reap the child in between. Each trace line becomes an event whose
// fields stay raw JSON text until a lookup decodes them. One GameRun keeps its data directory from
// run to run but wipes the output directory at every spawn, so a run has to be collected before
// the next one starts.
std::string TraceEvent::json(const std::string& key) const {
    for (const auto& [k, v] : fields) {
        if (k == key) return v;
    }
    return {};
}

// A JSON string loses its quotes and escapes; anything else comes back as written, so true gives
// "true". A missing key gives an empty string.
std::string TraceEvent::get(const std::string& key) const {
    const std::string text = json(key);
    if (text.size() < 2 || text.front() != '"') return text;
    simdjson::dom::parser parser;
    std::string_view s;
    if (parser.parse(text).get(s) != simdjson::SUCCESS) return text;
    // The view points into the local parser's memory, so the text is copied out before the parser
    // goes.
    return std::string(s);
}

// Quoted numbers work too, because get() strips the quotes. strtod takes a leading number and
// ignores what follows, so the fallback serves only a missing or empty field or text that starts
// with no number.
double TraceEvent::number(const std::string& key, double fallback) const {
    const std::string text = get(key);
    if (text.empty()) return fallback;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() ? fallback : value;
}

Trace Trace::parse(const std::string& text) {
    Trace trace;
    simdjson::dom::parser parser;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        simdjson::dom::object object;
        // A broken line, such as one cut short by a kill, marks the trace invalid but keeps the
        // events around it readable.
        if (parser.parse(line).get(object) != simdjson::SUCCESS) {
            trace.m_valid = false;
            continue;
        }
        TraceEvent event;
        for (auto [key, value] : object) {
            if (key == "t") {
                double t = 0;
                if (value.get_double().get(t) == simdjson::SUCCESS) event.t = t;
            } else if (key == "kind") {
                std::string_view kind;
                if (value.get_string().get(kind) == simdjson::SUCCESS) event.kind = std::string(kind);
            } else {
                // Minified text keeps a string's quotes, which is how get() tells "1" from 1. The
                // copy is needed because the next parse reuses the parser's memory.
                event.fields.emplace_back(std::string(key), simdjson::minify(value));
            }
        }
        if (event.kind.empty()) trace.m_valid = false;
        trace.m_events.push_back(std::move(event));
    }
    return trace;
}

// An empty key matches on kind alone and ignores the value. An absent field compares as empty
// text.
std::vector<TraceEvent> Trace::all(const std::string& kind, const std::string& key,
                                   const std::string& value) const {
    std::vector<TraceEvent> out;
    for (const TraceEvent& e : m_events) {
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

// The range is half-open: an event exactly at the end time is left out.
std::vector<TraceEvent> Trace::between(double from, double to, const std::string& kind) const {
    std::vector<TraceEvent> out;
    for (const TraceEvent& e : m_events) {
        if (e.kind == kind && e.t >= from && e.t < to) out.push_back(e);
    }
    return out;
}

std::string packDir() {
    const char* dir = std::getenv("TOVO_PACK_DIR");
    std::string path = dir != nullptr && *dir != '\0' ? dir : TOVO_PACK_DIR_DEFAULT;
    // Without a res directory the answer is empty, which the tests take as the signal to skip.
    return std::filesystem::is_directory(path + "/res") ? path : std::string();
}

GameRun::GameRun() {
    std::filesystem::create_directories(m_dir.path() / "data");
}

std::vector<std::string> GameRun::commandLine(const RunOptions& options) {
    ++m_runs;
    const std::string out = m_dir.file("out");
    // Otherwise a game killed before it wrote a trace would be credited with the previous run's.
    std::filesystem::remove_all(out);
    const std::string script = m_dir.write("script-" + std::to_string(m_runs) + ".txt", options.script);
    std::vector<std::string> argv = {
        TOVO_GAME_EXE, "--resources",      options.resources.empty() ? packDir() : options.resources,
        "--data-dir",  m_dir.file("data"), "--out",
        out,           "--script",         script};
    if (options.seconds > 0) {
        argv.push_back("--seconds");
        argv.push_back(std::to_string(options.seconds));
    }
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
    return argv;
}

std::vector<std::string> GameRun::environment(const RunOptions& options) const {
    std::vector<std::string> env = {
        "LP_NUM_THREADS=1", "TOVO_HEADLESS=1",
        "LSAN_OPTIONS=suppressions=" + std::string(TOVO_LSAN_SUPPRESSIONS) + ":print_suppressions=0"};
    // Splits on whitespace, so a value containing spaces has to come through the variables list.
    std::istringstream words(options.environment);
    for (std::string word; words >> word;) env.push_back(word);
    env.insert(env.end(), options.variables.begin(), options.variables.end());
    return env;
}

RunResult GameRun::run(const RunOptions& options) {
    // spawn() raises the run count through commandLine(), so adding one here gives the first run
    // both log-1.txt and script-1.txt.
    const std::string logName = "log-" + std::to_string(m_runs + 1) + ".txt";
    const int pid = spawn(options, logName);
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return collect(-1, logName);
    // Death by a signal has no exit code and is reported as -1, like a failed fork or wait.
    return collect(WIFEXITED(status) ? WEXITSTATUS(status) : -1, logName);
}

int GameRun::spawn(const RunOptions& options, const std::string& logName) {
    const std::vector<std::string> argv = commandLine(options);
    const std::vector<std::string> env = environment(options);
    const std::string log = m_dir.file(logName);
    const pid_t pid = fork();
    // The parent leaves here with the child's pid, or with -1 when the fork failed.
    if (pid != 0) return pid;
    // The child: its output into the log, the additions over the inherited environment, then the game.
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
    }
    // putenv keeps the pointer, not a copy, so the strings must live until execv. A later entry
    // replaces an earlier one of the same name, so the caller's settings win over the defaults.
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only when execv fails. _exit skips the exit handlers and buffered output inherited
    // from the test process, and the parent sees status 127.
    _exit(127);
}

namespace {

void noteVirtualTime(const Trace& trace) {
    // The scenario-suite benchmark sums the virtual time of every run from this ledger (one number a line;
    // an appended short line is written whole even when several suites run at once).
    const char* ledger = std::getenv("TOVO_SCENARIO_LEDGER");
    const auto exit = trace.first("app.exit");
    // A run with no app.exit event, such as a killed one, adds nothing to the ledger.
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
    result.log = test::TempDir::read(m_dir.file(logName));
    result.trace = Trace::parse(test::TempDir::read(m_dir.file("out/trace.jsonl")));
    noteVirtualTime(result.trace);
    return result;
}

}  // namespace tovo::scenario
