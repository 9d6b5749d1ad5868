// The real game killed with SIGKILL at many moments of its start and of a stream of settings changes: every
// restart must find whole files holding every value flushed before the kill, and must start normally.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <thread>

#include "tests/scenarios/support/Scenario.h"
#include "tests/scenarios/support/UserFiles.h"

namespace tovo::scenario {
namespace {

// The sound switch flipped every few frames: a settings write and flush each time.
std::string switchFlippingScript() {
    std::string script;
    for (int i = 0; i < 1000; ++i) {
        const double t = 0.5 + i * 0.2;
        script += "at " + std::to_string(t) + " tap-node " + (i % 2 ? "sc-001-sound-off" : "sc-001-sound-on") + "\n";
    }
    return script;
}

// The value each key had at the last flush that reached the trace before the kill.
std::map<std::string, std::string> flushedValues(const Trace& trace) {
    std::map<std::string, std::string> pending, flushed;
    for (const TraceEvent& e : trace.events()) {
        if (e.kind == "settings.write") {
            pending[e.get("key")] = e.json("value");
        } else if (e.kind == "settings.flush") {
            for (const auto& [k, v] : pending) flushed[k] = v;
        }
    }
    return flushed;
}

void expectNothingSetAside(const GameRun& game) {
    for (const auto& entry : std::filesystem::directory_iterator(game.dir().path() / "data")) {
        EXPECT_EQ(entry.path().string().find(".corrupt"), std::string::npos) << entry.path();
    }
}

TEST(KilledAtAnyMoment, RestartsFindWholeFilesAndStartNormally) {
    ASSERT_NO_FATAL_FAILURE(requirePack());
    GameRun game;
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> killAfterMs(0, 600);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int delay = killAfterMs(random);
        const int pid = game.spawn({switchFlippingScript(), {"--start", "sc-00-selector"}, "", 0}, "killed.txt");
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));  // the moment of the kill is the test
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        const RunResult killed = game.collect(-1, "killed.txt");

        std::string why;
        const std::string settingsFile = game.dataFile("UserDefault.json");
        if (std::filesystem::exists(settingsFile)) {
            const auto values = readSettings(settingsFile, why);
            ASSERT_TRUE(values) << "killed after " << delay << " ms: " << why;
            for (const auto& [key, value] : flushedValues(killed.trace)) {
                const auto found = values->find(key);
                ASSERT_NE(found, values->end()) << key << " flushed before the kill is lost";
                EXPECT_EQ(found->second, value) << key;
            }
        }
        EXPECT_EQ(checkReminders(game.dataFile("pending-reminders.tsv")), "") << "killed after " << delay << " ms";

        // A normal start over what the kill left: the boot screen, the week's reminders, nothing set aside.
        const RunResult restart = game.run({"at 1 quit\n", {}, "", 0});
        ASSERT_EQ(restart.exitStatus, 0) << restart.log;
        EXPECT_TRUE(restart.trace.first("level.change", "name", "sc-bootscreen")) << restart.log;
        // Seven mornings ahead before 09:00, six after.
        const size_t reminders = restart.trace.all("notify.push").size();
        EXPECT_TRUE(reminders == 6 || reminders == 7) << restart.log;
        ASSERT_TRUE(readSettings(settingsFile, why)) << why;
        EXPECT_EQ(readSettings(settingsFile, why)->count("isDefaultsSet"), 1u);
        expectNothingSetAside(game);
    }
}

}  // namespace
}  // namespace tovo::scenario
