// A monkey plays the real game for hours of virtual time (taps on whatever is shown, the back key, trips
// to the background) from fixed seeds: no crash, no sanitizer report, a live heap that does not grow from
// one stretch of play to the next, and whole settings and reminders files at every stop.
//
// TOVO_SOAK_HOURS (default 1) sets the length of each seed's play, TOVO_SOAK_SEEDS (default "11 23 47") the
// seeds: `./scripts/test --soak HOURS` runs the long form under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tests/scenarios/support/Scenario.h"
#include "tests/scenarios/support/UserFiles.h"
#include "tests/support/GameRun.h"

namespace tovo::scenario {
namespace {

constexpr double kSampleEvery = 300.0;   // seconds of play between heap samples
constexpr double kWarmUp = 600.0;        // caches (fonts, sounds) fill while every level is met
constexpr double kFadeAndRelease = 1.0;  // a level change's cross-fade, and the frame its pictures go in

double soakHours() {
    const char* text = std::getenv("TOVO_SOAK_HOURS");
    const double hours = text != nullptr ? std::atof(text) : 1.0;
    return hours > 0 ? hours : 1.0;
}

std::vector<uint64_t> soakSeeds() {
    const char* text = std::getenv("TOVO_SOAK_SEEDS");
    std::istringstream words(text != nullptr && *text != '\0' ? text : "11 23 47");
    std::vector<uint64_t> seeds;
    for (uint64_t seed = 0; words >> seed;) seeds.push_back(seed);
    return seeds;
}

// The monkey's session: play from 0.5 s to the end, the heap sampled all along.
std::string soakScript(uint64_t seed, double seconds) {
    std::ostringstream script;
    script << "at 0.5 monkey " << seed << " " << seconds << " no-back-when sc-001-about\n";
    for (double t = kSampleEvery; t <= seconds + 1e-6; t += kSampleEvery) script << "at " << t << " memory\n";
    return script.str();
}

class Soak : public ::testing::TestWithParam<uint64_t> {};

TEST_P(Soak, PlaysForHoursWithoutACrashAGrowingHeapOrABrokenFile) {
    ASSERT_NO_FATAL_FAILURE(requirePack());
    const uint64_t seed = GetParam();
    const double seconds = soakHours() * 3600.0;
    SCOPED_TRACE("seed " + std::to_string(seed) + " (replay: TOVO_SOAK_SEEDS=" + std::to_string(seed) +
                 " TOVO_SOAK_HOURS=" + std::to_string(soakHours()) + ")");
    GameRun game;
    const RunResult run = game.run({soakScript(seed, seconds), {"--seed", std::to_string(seed)}, "TZ=UTC"});
    ASSERT_EQ(run.exitStatus, 0) << run.log.substr(run.log.size() > 4000 ? run.log.size() - 4000 : 0);
    EXPECT_EQ(crashReport(run.log), "");
    ASSERT_TRUE(run.trace.valid());

    // It really played: every weekday visited, taps by the hundred.
    for (const char* level : {"sc-01-cat", "sc-02-rabbit", "sc-03-fox", "sc-04-koala", "sc-05-panda",
                              "sc-06-dog", "sc-07-tiger"}) {
        EXPECT_TRUE(run.trace.first("level.change", "name", level)) << level << " never visited";
    }
    EXPECT_GT(run.trace.all("input.tap").size(), seconds / 10);

    // The live heap after the warm-up: the last stretch holds no more than the first, give or take.
    // Pictures leave the cache with their level, so a sample taken while one level fades into the next
    // holds both levels' pictures: only the samples between fades are compared.
    const std::vector<TraceEvent> changes = run.trace.all("level.change");
    const auto duringAFade = [&changes](double t) {
        return std::any_of(changes.begin(), changes.end(),
                           [t](const TraceEvent& c) { return c.t <= t && t < c.t + kFadeAndRelease; });
    };
    std::vector<double> heap;
    for (const TraceEvent& e : run.trace.all("memory")) {
        if (e.t >= kWarmUp && !duringAFade(e.t)) heap.push_back(e.number("heap_bytes"));
    }
    ASSERT_GE(heap.size(), 3u);
    const size_t third = std::max<size_t>(1, heap.size() / 3);
    const double early = *std::max_element(heap.begin(), heap.begin() + third);
    const double late = *std::max_element(heap.end() - third, heap.end());
    std::printf("seed %llu: %zu level changes, %zu taps, heap %.1f MB early and %.1f MB late\n",
                static_cast<unsigned long long>(seed), run.trace.all("level.change").size(),
                run.trace.all("input.tap").size(), early / 1e6, late / 1e6);
    EXPECT_LE(late, early * 1.10 + 4e6) << "the live heap grows";

    std::string why;
    EXPECT_TRUE(readSettings(game.dataFile("UserDefault.json"), why)) << why;
    EXPECT_EQ(checkReminders(game.dataFile("pending-reminders.tsv")), "");
}

std::string seedName(const ::testing::TestParamInfo<uint64_t>& param) {
    return "seed_" + std::to_string(param.param);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Soak, ::testing::ValuesIn(soakSeeds()), seedName);

}  // namespace
}  // namespace tovo::scenario
