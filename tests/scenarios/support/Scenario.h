// What the scenario suites expect of a run, worked out from the game's own programme table and the pack
// rather than copied: programme lengths and voice-line times, animation lengths, sound file names, the
// local date set from outside, seeded settings, and a clean exit.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/support/GameRun.h"

namespace tovo::scenario {

using test::GameRun;
using test::packDir;
using test::requirePack;
using test::RunOptions;
using test::RunResult;
using test::Trace;
using test::TraceEvent;

constexpr double kFrame = 1.0 / 30.0;

// One step of a weekday programme as the player meets it.
struct StepPlan {
    double start = 0.0;     // seconds after Play
    double duration = 0.0;  // seconds
    std::string voice;      // bare voice-line name, "" for none
};

struct ProgrammePlan {
    std::string level;  // "sc-01-cat"
    std::string skeleton;
    std::string themeMusic;
    std::vector<StepPlan> steps;
    double length = 0.0;  // seconds from Play to the end of the last step
};

// The seven programmes of the game's table, by level name.
std::map<std::string, ProgrammePlan> programmes();

// The length of a skeleton's animation in the pack (`res/spine/NAME.json`), or a negative value.
double animationLength(const std::string& skeleton, const std::string& animation);

// The trace's spelling of a sound: "res/sounds/NAME.ogg", "res/music/NAME.ogg".
std::string effectFile(const std::string& name);
std::string musicFile(const std::string& name);

// The environment that sets the local wall clock and time zone for the C library and the JVM alike:
// the clock stands still at `localTime` ("2026-12-23 08:59:59") in `zone`, or starts there and runs when
// `localTime` begins with '@'; the frame clock is virtual either way.
std::vector<std::string> localDate(const std::string& localTime, const std::string& zone = "UTC");

// Today's house-ad day stamp (weekday, Sunday = 1) in UTC, for runs with TZ=UTC on the real clock: the
// faked clock costs every run several times its CPU, so only the runs about dates use it.
int todayStampUtc();

// Writes a settings file holding `ints` (key to value) as the game's store would, so that a run starts
// with these values (e.g. both ad day stamps set to today).
void seedSettings(const std::string& path, const std::map<std::string, int>& ints);

// The first sanitizer or crash report line of a log, or empty.
std::string crashReport(const std::string& log);

// Runs the game once and expects a clean end: status 0, no crash report, a valid trace.
RunResult runClean(GameRun& game, const RunOptions& options);

// Whether the sound `name` (trace spelling) started within a frame or two of `at`: times computed from
// the table meet the frame clock's rounding either way.
bool playedNear(const Trace& trace, const std::string& name, double at);

}  // namespace tovo::scenario
