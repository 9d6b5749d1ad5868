// The Monday road run by the programme benchmarks: the real game headless in virtual time, with audio
// capture and trace, over the resource pack.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Spawns the game as a child process over a fresh temporary directory, waits for it to end, and
// judges the run from its exit status and the trace it left there. The programme benchmarks read
// the returned struct: one needs wall and virtual time, the other the peak memory. Figures mean
// something only when ok is set, so callers check it first.
extern char** environ;

namespace tovo::bench {

// Starts out as a failed run, so an early return needs no further marking.
struct RoadRun {
    bool ok = false;
    double wallSeconds = 0.0;
    double virtualSeconds = 0.0;
    long peakKilobytes = 0;  // the game's peak resident set
};

// Runs the game once over the road; ok only when it exited with 0 and the road ended on the selector.
inline RoadRun runMondayRoad() {
    RoadRun run;
    if (!std::filesystem::exists(std::string(TOVO_PACK_DIR) + "/res/sc-01-cat.csb")) {
        std::fprintf(stderr, "the resource pack is not built (%s)\n", TOVO_PACK_DIR);
        return run;
    }
    // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
    // string literal.
    char pattern[] = "/tmp/tovo-bench-road-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    std::vector<std::string> args = {TOVO_GAME_EXE, "--headless",    "--resources", TOVO_PACK_DIR,
                                     "--data-dir",  dir + "/data",   "--out",       dir + "/out",
                                     "--script",    TOVO_ROAD_SCRIPT};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay unchanged until the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (dir + "/log.txt").c_str(), O_WRONLY | O_CREAT,
                                     0644);
    // Runs after the open above, so stderr follows stdout into the same log file.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    ::setenv("TOVO_HEADLESS", "1", 1);
    ::setenv("LP_NUM_THREADS", "2", 0);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int rc = posix_spawn(&pid, TOVO_GAME_EXE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return run;
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // wait4 fills usage for this child alone, and Linux gives ru_maxrss in kilobytes.
    run.peakKilobytes = usage.ru_maxrss;

    std::ifstream trace(dir + "/out/trace.jsonl");
    std::string line, lastLevel;
    while (std::getline(trace, line)) {
        // Each match overwrites the previous one, which leaves the last level entered.
        if (line.find("\"kind\":\"level.change\"") != std::string::npos) lastLevel = line;
        if (line.find("\"kind\":\"app.exit\"") != std::string::npos)
            run.virtualSeconds = std::strtod(line.c_str() + 5, nullptr);
    }
    // Without an exit line virtualSeconds stays 0 and fails the 280-second test, as does a run
    // that quits early on the selector.
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
             lastLevel.find("sc-00-selector") != std::string::npos && run.virtualSeconds > 280.0;
    // The log has to be read before the directory is removed.
    if (!run.ok) {
        std::ifstream log(dir + "/log.txt");
        std::stringstream text;
        text << log.rdbuf();
        std::fprintf(stderr, "the Monday road did not run to its end:\n%s\n", text.str().c_str());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return run;
}

}  // namespace tovo::bench
