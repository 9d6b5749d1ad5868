// The run's log file and what the console shows of it.
#include "host/SystemLog.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/base/Log.h"

namespace eng::host {

std::string systemLogPath(bool virtualTime, const std::string& outDir) {
    if (virtualTime) return (std::filesystem::path(outDir) / "system.log").string();
    std::filesystem::path state;
    // A variable that is set but empty counts as unset and falls through to the next choice.
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg)
        state = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        state = std::filesystem::path(home) / ".local/state";
    else
        return {};
    return (state / "tovosport" / "system.log").string();
}

std::string startSystemLog(const std::string& path, bool verbose) {
    if (path.empty()) return {};
    // The error code keeps create_directories from throwing; a folder that could not be made shows
    // up when the file is opened.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!openLogFile(path)) {
        std::fprintf(stderr, "tovosport: cannot write the log to %s: it goes to the console\n", path.c_str());
        return {};
    }
    // The console is quietened only once the file is open, otherwise lesser messages would appear
    // nowhere.
    setConsolePriority(verbose ? LogPriority::Verbose : LogPriority::Warn);
    return path;
}

}  // namespace eng::host
