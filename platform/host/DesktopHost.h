// The desktop host: runs an application object on Linux in a window, or headless in virtual time with a
// scripted session, writing screenshots, the mixed audio, the trace, a contact sheet and a summary.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Application.h"

namespace eng::host {

// What the host needs from the application it runs; it knows nothing else of it.
struct HostedApp {
    // Builds the application object (once, after the host's set-up).
    std::function<std::unique_ptr<Application>()> makeApp;
    // Shows the named screen right after launch (--start); false when the app has none of that name.
    // Unset: --start is refused.
    std::function<bool(const std::string& name)> start;
    // Called once the first frame has been drawn and handed to the view (launch benchmarks); with it
    // set, a headless run draws that frame too. Unset: nothing.
    std::function<void()> afterFirstFrame;
};

// Parses the command line, prepares the services (data directory, settings file, resource root, trace,
// audio output, clock, window factory, Java VM), then builds the application and runs it until it ends,
// its window closes, its script quits or the headless time is up. Returns the exit code: 0, 1 when
// launching failed, 2 for a command line or script that cannot be run (or a window asked for where none
// opens). Main thread.
int runDesktop(int argc, char** argv, const HostedApp& app);

}  // namespace eng::host
