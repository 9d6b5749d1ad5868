// Where a run's logs go: a file of their own, with only warnings and errors on the console (everything
// with --verbose), so that the console shows what needs a reader and the summary.
#pragma once

#include <string>

namespace eng::host {

// OUT/system.log for a virtual-time run; otherwise system.log in the user's state directory
// ($XDG_STATE_HOME/tovosport, by default ~/.local/state/tovosport), created when missing. Empty when
// neither can be told (no HOME).
std::string systemLogPath(bool virtualTime, const std::string& outDir);

// Opens the log file at `path` and shows only warnings and errors on the console unless `verbose`. A file
// that cannot be written gives one line, and every line goes on to the console. Answers the file in use,
// or empty. Main thread, before the app starts.
std::string startSystemLog(const std::string& path, bool verbose);

}  // namespace eng::host
