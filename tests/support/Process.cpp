// Processes through posix_spawn, which is safe in a test binary with threads (fork is not).
#include "tests/support/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <thread>

// Starts a child process with its streams redirected to files, and waits for it with a time limit.
// The child's environment is the inherited one with the caller's entries replacing those of the
// same name. Each started process should be waited for once, since waiting also reaps it and turns
// its status into a single number.
extern char** environ;

namespace tovo::test {
namespace {

// The inherited environment with `additions` put over it, name by name.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& additions) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string inherited = *entry;
        // The name keeps its '=', so an addition "TZ=UTC" replaces "TZ=..." but leaves "TZDIR=..."
        // alone.
        const std::string name = inherited.substr(0, inherited.find('=') + 1);
        bool replaced = false;
        for (const std::string& addition : additions) replaced = replaced || addition.rfind(name, 0) == 0;
        if (!replaced) merged.push_back(inherited);
    }
    merged.insert(merged.end(), additions.begin(), additions.end());
    return merged;
}

}  // namespace

int spawnProcess(const ProcessSpec& spec) {
    if (spec.argv.empty()) return -1;
    std::vector<std::string> env = mergedEnvironment(spec.environment);
    std::vector<char*> envp, argv;
    // The pointers lead into env's strings, so env must stay unchanged and alive until the spawn
    // call returns.
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = spec.argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!spec.output.empty()) {
        const int flags = O_WRONLY | O_CREAT | (spec.appendOutput ? O_APPEND : O_TRUNC);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, spec.output.c_str(), flags, 0644);
        // File actions run in the order added, so stderr copies the stdout just opened and both
        // share one file offset.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    if (!spec.errorOutput.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, spec.errorOutput.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // The error is the return value, not errno.
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(error));
        return -1;
    }
    return pid;
}

int waitProcess(int pid, std::chrono::milliseconds timeout) {
    // To waitpid and kill, zero and negative ids mean groups of processes, so a failed spawn's -1
    // must stop here.
    if (pid <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child still runs, and the loop then sleeps 5 ms between
        // looks.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0) return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait ends and leaves no zombie. The
            // result is normally 128 + 9 = 137.
            if (::waitpid(pid, &status, 0) != pid) return -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

int runProcess(const ProcessSpec& spec, std::chrono::milliseconds timeout) {
    const int pid = spawnProcess(spec);
    return pid < 0 ? -1 : waitProcess(pid, timeout);
}

}  // namespace tovo::test
