// The desktop host's command line.
#pragma once

#include "engine/base/Result.h"

#include <optional>
#include <string>

namespace eng::host {

struct HostOptions {
    enum class Display { Auto, Windowed, Headless };
    Display display = Display::Auto;
    // Headless output folder: trace.jsonl, audio.wav and the screenshots go here.
    std::string outDir = "out";
    // Scripted session (timed taps, keys, background/foreground, screenshots); empty for none.
    std::string scriptFile;
    // The session to run instead when no display answers (the tour), with a fresh data directory
    // OUT/tour-data unless --data-dir is given; empty for none.
    std::string tourFile;
    // Virtual seconds a headless run lasts when its script does not quit earlier; without --seconds, at
    // least until the script's last command.
    double seconds = 30.0;
    bool secondsGiven = false;
    // The user's data directory and the user-defaults file; empty for the defaults.
    std::string dataDir;
    std::string settingsFile;
    // Directory the resource search paths start from; empty: the working directory.
    std::string resourceRoot;
    // Trace file; in headless runs OUT/trace.jsonl when empty.
    std::string traceFile;
    // The device language the game sees ("ru" or "en"); empty: the environment's locale.
    std::string language;
    // A registered level to show right after launch instead of waiting for the first screens; empty: none.
    std::string startLevel;
    // Seed of the engine's random numbers; unset: a fixed seed in virtual time (every run the same), the
    // clock's otherwise.
    std::optional<unsigned> seed;
    // Frame size in pixels.
    int width = 640;
    int height = 1136;
    // Every log line on the console too, not only the warnings and errors.
    bool verbose = false;
    bool showHelp = false;
};

// Parses argv; an unknown or malformed option gives an error saying which and why.
Result<HostOptions> parseHostOptions(int argc, char** argv);

// Usage text for --help.
std::string hostUsage(const char* program);

}  // namespace eng::host
