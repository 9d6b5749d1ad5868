// Runs the real game executable for the launch tests, and reads what it left behind.
#pragma once

#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace tovo::test {

struct GameRun {
    int status = -1;  // exit status, -1 when the process did not exit normally
    std::string log;  // stdout and stderr
};

// Runs the game with `environment` (assignments) and `arguments` inside `dir`; LP_NUM_THREADS and the
// leak suppressions are set.
GameRun runGame(const TempDir& dir, const std::string& environment, const std::string& arguments);

// The resource pack, when it has been built (its boot screen's scene file is there); empty otherwise.
std::string packDir();

// The lines of a trace file whose "kind" is `kind`, in order.
std::vector<std::string> traceLines(const std::string& traceFile, const std::string& kind);

// Width and height from a PNG file's header; {0, 0} when the file is not a PNG.
std::pair<int, int> pngSize(const std::string& file);

}  // namespace tovo::test
