// Running the real executable.
#include "tests/Classes/support/GameRun.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tovo::test {

// Runs the game through the shell and reads back what it wrote. runGame waits for the process and
// returns its exit code with its joined output, while the other functions pick facts out of the
// files for the tests to compare.
GameRun runGame(const TempDir& dir, const std::string& environment, const std::string& arguments) {
    const std::string log = dir.file("game-log.txt");
    // Both strings are pasted in unquoted, so the shell splits them into words. The caller's
    // variables come after the defaults and win over them.
    const std::string command =
        "LP_NUM_THREADS=2 LSAN_OPTIONS=suppressions=" + std::string(TOVO_LSAN_SUPPRESSIONS) +
        ":print_suppressions=0 " + environment + " " + TOVO_GAME_EXE + " " + arguments + " > " + log +
        " 2>&1";
    const int status = std::system(command.c_str());
    GameRun run;
    // The wait status is not the exit code itself: exit code 3 arrives as 768. Anything but a
    // normal exit becomes -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.log = TempDir::read(log);
    return run;
}

std::string packDir() {
    std::error_code ec;
    // With an error code passed, a failed lookup counts as no pack instead of throwing.
    return std::filesystem::exists(std::filesystem::path(TOVO_PACK_DIR) / "res/sc-bootscreen.csb", ec)
               ? TOVO_PACK_DIR
               : "";
}

std::vector<std::string> traceLines(const std::string& traceFile, const std::string& kind) {
    std::vector<std::string> lines;
    std::ifstream in(traceFile);
    // The closing quote keeps "view" from matching a longer kind that begins with it.
    const std::string needle = "\"kind\":\"" + kind + "\"";
    for (std::string line; std::getline(in, line);)
        if (line.find(needle) != std::string::npos) lines.push_back(line);
    return lines;
}

std::pair<int, int> pngSize(const std::string& file) {
    const std::string bytes = TempDir::read(file);
    // The signature, chunk header, width and height take 8 + 8 + 4 + 4 = 24 bytes, so shorter data
    // has no size to read.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    const auto be32 = [&](size_t at) {
        // The casts stop bytes from 0x80 up being sign-extended: 00 00 02 80 gives 640.
        return (static_cast<unsigned char>(bytes[at]) << 24) |
               (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    return {be32(16), be32(20)};
}

}  // namespace tovo::test
