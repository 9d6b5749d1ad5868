// Background and back during an exercise: the programme continues where it stood.
#include <gtest/gtest.h>

#include "tests/support/GameRun.h"

namespace {

using tovo::test::TempDir;

struct Play {
    double t;
    std::string name;
};

// The sounds started in a run of the Tuesday scene with `extra` script lines, each with its time.
std::vector<Play> tuesdaySounds(const TempDir& dir, const std::string& name, const std::string& extra,
                                tovo::test::RunResult& run) {
    const std::string script =
        dir.write(name + ".txt", "at 1 tap-node sc-igm-play-btn\n" + extra + "at 40 quit\n");
    run = tovo::test::runGame(dir, "TOVO_HEADLESS=1",
                              "--data-dir " + dir.file(name + "-data") + " --resources " +
                                  tovo::test::packDir() + " --start sc-02-rabbit --out " + dir.file(name) +
                                  " --script " + script);
    std::vector<Play> plays;
    for (const std::string& line : tovo::test::traceLines(dir.file(name + "/trace.jsonl"), "sound.play")) {
        const size_t t = line.find("\"t\":"), n = line.find("\"name\":\"");
        if (t == std::string::npos || n == std::string::npos) continue;
        plays.push_back({std::stod(line.substr(t + 4)), line.substr(n + 8, line.find('"', n + 8) - n - 8)});
    }
    return plays;
}

TEST(Lifecycle, BackgroundDuringAnExerciseAndBackContinuesWhereItStood) {
    ASSERT_NO_FATAL_FAILURE(tovo::test::requirePack());
    TempDir dir;
    tovo::test::RunResult reference, interrupted;
    const auto straight = tuesdaySounds(dir, "straight", "", reference);
    if (reference.exitStatus == 2) GTEST_SKIP() << "the exercise scene is not registered in this build";
    ASSERT_EQ(reference.exitStatus, 0) << reference.log;
    const auto paused = tuesdaySounds(dir, "paused", "at 5 background\nat 15 foreground\n", interrupted);
    ASSERT_EQ(interrupted.exitStatus, 0) << interrupted.log;

    // Everything the programme played before 5 s plays at the same time; everything after, 10 s later,
    // as long as the run lasts.
    ASSERT_GT(straight.size(), 2u) << "the programme plays its voice lines";
    size_t compared = 0;
    for (size_t i = 0; i < straight.size() && i < paused.size(); ++i) {
        const double shift = straight[i].t < 5.0 ? 0.0 : 10.0;
        if (straight[i].t + shift > 39.0) break;
        EXPECT_EQ(paused[i].name, straight[i].name) << i;
        EXPECT_NEAR(paused[i].t, straight[i].t + shift, 0.05) << paused[i].name;
        ++compared;
    }
    EXPECT_GT(compared, 2u);

    // The sound manager was suspended on the way out and resumed on the way back.
    const std::string trace = TempDir::read(dir.file("paused/trace.jsonl"));
    EXPECT_NE(
        trace.find("{\"t\":5.000,\"kind\":\"app.background\"}\n{\"t\":5.000,\"kind\":\"sound.suspend\"}"),
        std::string::npos)
        << trace;
    EXPECT_NE(
        trace.find("{\"t\":15.000,\"kind\":\"app.foreground\"}\n{\"t\":15.000,\"kind\":\"sound.resume\"}"),
        std::string::npos)
        << trace;
}

}  // namespace
