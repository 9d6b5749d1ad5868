// Expectations of the scenario suites, from the game's programme table and the generated pack.
#include "tests/scenarios/support/Scenario.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <cmath>
#include <ctime>
#include <fstream>

#include "Classes/SportLevelDesc.h"

namespace tovo::scenario {

// The running total in plan.length doubles as the next step's start, so a step is pushed before
// its own duration is added: steps of 20 s and 30 s start at 0 and 20 and leave a length of 50.
// The plans hold their own strings, which lets the table be freed before they are returned.
std::map<std::string, ProgrammePlan> programmes() {
    SportLevelDescMap table;
    fillSportLevelDescs(table);
    std::map<std::string, ProgrammePlan> plans;
    for (const auto& [level, desc] : table) {
        ProgrammePlan plan{level, desc->skeleton, desc->themeMusic, {}, 0.0};
        for (const ActionDesc& action : desc->actions) {
            plan.steps.push_back({plan.length, action.duration, action.voice});
            plan.length += action.duration;
        }
        plans[level] = plan;
    }
    deleteSportLevelDescs(table);
    return plans;
}

double animationLength(const std::string& skeleton, const std::string& animation) {
    simdjson::dom::parser parser;
    simdjson::padded_string text;
    // simdjson's get() returns an error code, so a true condition here means failure.
    if (simdjson::padded_string::load(packDir() + "/res/spine/" + skeleton + ".json").get(text)) return -1.0;
    simdjson::dom::array animations;
    if (parser.parse(text)["animations"].get(animations)) return -1.0;
    for (simdjson::dom::element a : animations) {
        std::string_view name;
        double duration = 0.0;
        // An entry that has the right name but no readable duration is passed over, and the search
        // ends at -1.
        if (!a["name"].get(name) && name == animation && !a["duration"].get(duration)) return duration;
    }
    return -1.0;
}

std::string effectFile(const std::string& name) {
    return "res/sounds/" + name + ".ogg";
}

std::string musicFile(const std::string& name) {
    return "res/music/" + name + ".ogg";
}

std::vector<std::string> localDate(const std::string& localTime, const std::string& zone) {
    // libfaketime before the sanitizer runtime is fine for these runs; the JVM needs the real monotonic
    // clock for its own timers.
    return {"LD_PRELOAD=" TOVO_LIBFAKETIME,
            "FAKETIME=" + localTime,
            "FAKETIME_DONT_FAKE_MONOTONIC=1",
            "NO_FAKE_STAT=1",
            "TZ=" + zone,
            "ASAN_OPTIONS=verify_asan_link_order=0:intercept_tls_get_addr=0"};
}

int todayStampUtc() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    // tm_wday counts from Sunday = 0, so the stamp runs from 1 to 7; a Wednesday gives 3 + 1 = 4.
    return tm.tm_wday + 1;
}

// Replaces the whole file. Keys are written without escaping, so they must hold no quotes or
// backslashes.
void seedSettings(const std::string& path, const std::map<std::string, int>& ints) {
    std::ofstream out(path, std::ios::trunc);
    out << "{\"format\":\"tovosport-user-defaults\",\"version\":1,\"values\":{";
    const char* comma = "";
    for (const auto& [key, value] : ints) {
        out << comma << "\n  \"" << key << "\":{\"int\":" << value << "}";
        comma = ",";
    }
    out << "\n}}\n";
}

std::string crashReport(const std::string& log) {
    // The marks are tried in this order, so the line returned belongs to the first mark found, not
    // necessarily to the earliest report in the log.
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                             "ThreadSanitizer", "Segmentation fault", "terminate called", "Aborted"}) {
        const size_t at = log.find(mark);
        if (at != std::string::npos) {
            const size_t start = log.rfind('\n', at);
            const size_t begin = start == std::string::npos ? 0 : start + 1;
            // On a last line without a newline, find gives npos; the count is then huge and substr
            // stops at the end of the log.
            return log.substr(begin, log.find('\n', at) - begin);
        }
    }
    return {};
}

// The checks are non-fatal, so the caller gets the result even when one fails.
RunResult runClean(GameRun& game, const RunOptions& options) {
    RunResult result = game.run(options);
    EXPECT_EQ(result.exitStatus, 0) << result.log;
    EXPECT_EQ(crashReport(result.log), "");
    EXPECT_TRUE(result.trace.valid());
    return result;
}

bool playedNear(const Trace& trace, const std::string& name, double at) {
    for (double t : trace.times("sound.play", "name", name)) {
        // For at = 21.0 the window is about 20.966 to 21.068; the extra millisecond keeps a start
        // on the edge from being lost to rounding.
        if (t >= at - kFrame - 1e-3 && t <= at + 2 * kFrame + 1e-3) return true;
    }
    return false;
}

}  // namespace tovo::scenario
