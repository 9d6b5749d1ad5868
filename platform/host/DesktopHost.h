// The desktop host: runs an application object on Linux in a window, or headless in virtual time with a
// scripted session, writing screenshots, the mixed audio and the trace.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Application.h"

namespace eng::host {

// Parses the command line, prepares the services (data directory, settings file, resource root, trace,
// audio output, clock, window factory, Java VM), then builds the application with `makeApp` and runs it
// until it ends, its window closes, its script quits or the headless time is up. Returns the exit code.
// Main thread.
int runDesktop(int argc, char** argv, const std::function<std::unique_ptr<Application>()>& makeApp);

}  // namespace eng::host
