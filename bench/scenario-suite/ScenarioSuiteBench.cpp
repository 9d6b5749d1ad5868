// scenario-suite: the wall time of the scenario suites (flow, programmes, ads, broken resources) as a ratio
// to the virtual time their game runs cover. Each suite runs in six shards at once, as ctest -j6 runs its
// cases; the runs' virtual seconds come from the ledger the suites' harness appends to. One pass: the
// suites take minutes of machine time.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/Figure.h"

extern char** environ;

namespace {

constexpr int kShards = 6;

std::vector<std::string> suites() {
    std::vector<std::string> paths;
    std::istringstream list(TOVO_SCENARIO_SUITES);
    for (std::string path; std::getline(list, path, ':');) paths.push_back(path);
    return paths;
}

pid_t startShard(const std::string& suite, int shard, const std::string& ledger) {
    std::vector<std::string> env = {"GTEST_TOTAL_SHARDS=" + std::to_string(kShards),
                                    "GTEST_SHARD_INDEX=" + std::to_string(shard),
                                    "TOVO_SCENARIO_LEDGER=" + ledger};
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = suite, quiet = "--gtest_brief=1";
    char* argv[] = {program.data(), quiet.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

}  // namespace

int main() {
    const std::string ledger =
        (std::filesystem::temp_directory_path() / ("scenario-ledger-" + std::to_string(getpid()) + ".txt"))
            .string();
    std::filesystem::remove(ledger);
    const auto start = std::chrono::steady_clock::now();
    bool ok = true;
    for (const std::string& suite : suites()) {
        std::vector<pid_t> shards;
        for (int i = 0; i < kShards; ++i) shards.push_back(startShard(suite, i, ledger));
        for (pid_t pid : shards) {
            int status = 0;
            if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
                WEXITSTATUS(status) != 0) {
                std::fprintf(stderr, "scenario-suite: %s failed\n", suite.c_str());
                ok = false;
            }
        }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    double virtualSeconds = 0.0;
    int runs = 0;
    std::ifstream in(ledger);
    for (double t = 0.0; in >> t; ++runs) virtualSeconds += t;
    std::filesystem::remove(ledger);
    if (!ok || runs == 0) return 1;
    std::fprintf(stderr, "scenario-suite: %d runs, %.0f s virtual in %.1f s wall\n", runs, virtualSeconds,
                 wall);
    tovo::bench::printFigure("scenario-suite", wall / virtualSeconds, "wall s per virtual s", "<=", 0.02);
    return 0;
}
