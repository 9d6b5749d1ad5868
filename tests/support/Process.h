// Starting the programs a test runs (the game, a generator, a server) in one way: posix_spawn, with the
// output in a file and environment additions over the inherited environment. Any thread.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tovo::test {

struct ProcessSpec {
    std::vector<std::string> argv;         // the program (a path, or a name found on PATH) and its arguments
    std::vector<std::string> environment;  // "NAME=value" entries, each replacing the inherited NAME
    std::string output;                    // the file (truncated) taking stdout and stderr; empty: inherited
    std::string errorOutput;               // when set, the file (truncated) taking stderr apart from stdout
    bool appendOutput = false;             // append to `output` instead
};

// Starts the process (stdin from /dev/null); its id, or -1 when it cannot be started.
int spawnProcess(const ProcessSpec& spec);

// Waits for `pid`, killing it once `timeout` has passed: its exit status, 128 + the signal that ended it,
// or -1 when it cannot be waited for.
int waitProcess(int pid, std::chrono::milliseconds timeout = std::chrono::hours(1));

// spawnProcess then waitProcess; -1 when it cannot be started.
int runProcess(const ProcessSpec& spec, std::chrono::milliseconds timeout = std::chrono::hours(1));

}  // namespace tovo::test
