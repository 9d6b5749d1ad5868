// soak-rate: how many hours of virtual play the monkey gets through per wall minute in the game built with
// the sanitizers, headless over the pack (the soak's CI seeds and its long form run the same way). One hour
// of play from one seed; the figure is virtual hours over wall minutes, the JVM's start included.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/Figure.h"

extern char** environ;

namespace {

constexpr double kPlaySeconds = 3600.0;

int runGame(const std::filesystem::path& dir) {
    const std::string script = (dir / "soak.txt").string();
    std::ofstream(script) << "at 0.5 monkey 11 " << kPlaySeconds << " no-back-when sc-001-about\n"
                          << "at " << kPlaySeconds + 0.5 << " quit\n";
    std::vector<std::string> args = {TOVO_SANITIZED_GAME,         "--resources", TOVO_PACK_DIR,
                                     "--data-dir", (dir / "data").string(), "--out", (dir / "out").string(),
                                     "--script",   script,        "--seed",      "11"};
    std::vector<std::string> env = {"TOVO_HEADLESS=1", "LP_NUM_THREADS=1", "TZ=UTC",
                                    std::string("LSAN_OPTIONS=suppressions=") + TOVO_LSAN_SUPPRESSIONS};
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main() {
    if (!std::filesystem::exists(TOVO_SANITIZED_GAME)) {
        std::fprintf(stderr, "soak-rate: %s is missing: cmake --build --preset asan --target tovosport\n",
                     TOVO_SANITIZED_GAME);
        return 1;
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("soak-rate-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto start = std::chrono::steady_clock::now();
    const int status = runGame(dir);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::remove_all(dir);
    if (status != 0) {
        std::fprintf(stderr, "soak-rate: the sanitized game ended with status %d\n", status);
        return 1;
    }
    tovo::bench::printFigure("soak-rate", (kPlaySeconds / 3600.0) / (wall / 60.0), "virtual h per wall min", ">=", 2.0);
    return 0;
}
