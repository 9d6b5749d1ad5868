// The seven weekday programmes played through as a child plays them, and the ways out of an exercise:
// Pause and Play, Home tapped twice, the back key on every level. Expected times come from the game's own
// programme table. The ads are out of the way: both day stamps already hold today (UTC, the runs' zone).
#include <gtest/gtest.h>

#include "tests/scenarios/support/Scenario.h"
#include "tests/support/GameRun.h"

namespace tovo::scenario {
namespace {

const std::string kClick = effectFile("other/click");

std::string at(double t, const std::string& command) {
    return "at " + std::to_string(t) + " " + command + "\n";
}

class Exercise : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(requirePack()); }

    RunResult runDay(GameRun& game, const std::string& script, std::vector<std::string> arguments) {
        const int today = todayStampUtc();
        seedSettings(game.dataFile("UserDefault.json"), {{"firstAdsDate", today}, {"endAdsDate", today}});
        arguments.insert(arguments.end(), {"--lang", "ru"});
        RunOptions options{script, arguments, "TZ=UTC", 0};
        RunResult result = game.run(options);
        EXPECT_EQ(result.exitStatus, 0) << result.log;
        EXPECT_EQ(crashReport(result.log), "");
        EXPECT_TRUE(result.trace.valid());
        EXPECT_TRUE(result.trace.all("input.miss").empty()) << "every target was on screen";
        return result;
    }
};

class Programme : public Exercise, public ::testing::WithParamInterface<std::string> {};

TEST_P(Programme, PlaysEveryStepsLineAtItsStartAndReturnsAtTheProgrammesLength) {
    const ProgrammePlan plan = programmes().at(GetParam());
    const double play = 1.0;
    const double end = play + plan.length;
    GameRun game;
    const RunResult run =
        runDay(game, at(play, "tap-node sc-igm-play-btn") + at(end + 2, "quit"), {"--start", plan.level});
    const Trace& trace = run.trace;

    const auto music = trace.all("sound.play", "name", musicFile(plan.themeMusic));
    ASSERT_EQ(music.size(), 1u) << "the day's theme";
    EXPECT_LT(music[0].t, 0.1) << "as soon as the scene is on";
    EXPECT_EQ(music[0].json("loop"), "true");
    EXPECT_EQ(music[0].json("music"), "true");

    // Every step's line at the step's start, the closing line in the last.
    for (size_t i = 0; i < plan.steps.size(); ++i) {
        const StepPlan& step = plan.steps[i];
        if (step.voice.empty()) continue;
        EXPECT_TRUE(playedNear(trace, effectFile("ru/" + step.voice), play + step.start))
            << "step " << i + 1 << " \"" << step.voice << "\" at " << play + step.start;
    }
    ASSERT_FALSE(plan.steps.back().voice.empty());

    const auto back = trace.first("level.change", "name", "sc-00-selector");
    ASSERT_TRUE(back) << "the child is taken back to the selector";
    EXPECT_NEAR(back->t, end, 2 * kFrame) << "at the programme's length";
    const auto stopped = trace.all("sound.stop", "handle", music[0].get("handle"));
    ASSERT_EQ(stopped.size(), 1u) << "the theme stops when the scene goes";
    EXPECT_NEAR(stopped[0].t, end, 0.6);
    const auto taps = trace.all("analytics.event", "name", "MENU_PLAY_TAP");
    EXPECT_EQ(taps.size(), 2u) << "one Play, to both clients";
}

INSTANTIATE_TEST_SUITE_P(SevenDays, Programme,
                         ::testing::Values("sc-01-cat", "sc-02-rabbit", "sc-03-fox", "sc-04-koala",
                                           "sc-05-panda", "sc-06-dog", "sc-07-tiger"),
                         [](const ::testing::TestParamInfo<std::string>& c) { return c.param.substr(6); });

TEST_F(Exercise, PauseFreezesTheStepAndPlayGoesOnWhereTheCountdownStood) {
    const ProgrammePlan plan = programmes().at("sc-01-cat");
    const double play = 1.0, pause = 9.5, resume = 69.5;
    // Step 1 has 20 - 8.5 = 11.5 s left at Pause; they run from the second Play.
    const double stepTwo = resume + (plan.steps[1].start - (pause - play));
    const double stepThree = stepTwo + plan.steps[1].duration;
    GameRun game;
    const RunResult run =
        runDay(game,
               at(play, "tap-node sc-igm-play-btn") + at(pause, "tap-node sc-igm-pause-btn") +
                   at(pause + 0.5, "screenshot paused") + at(resume - 1, "screenshot still") +
                   at(resume, "tap-node sc-igm-play-btn") + at(resume + 1, "screenshot playing") +
                   at(stepThree + 1, "quit"),
               {"--start", "sc-01-cat"});
    const Trace& trace = run.trace;
    EXPECT_EQ(trace.times("analytics.event", "name", "MENU_PAUSE_TAP"), (std::vector<double>{pause, pause}));
    EXPECT_EQ(trace.times("analytics.event", "name", "MENU_PLAY_TAP"),
              (std::vector<double>{play, play, resume, resume}));
    // The voice lines of the animation's cues wait as well: nothing new starts while paused.
    EXPECT_TRUE(trace.between(pause + 0.1, resume, "sound.play").empty());
    const std::string lineThree = effectFile("ru/" + plan.steps[2].voice);
    EXPECT_TRUE(playedNear(trace, lineThree, stepThree)) << "the step ended 11.5 s after the second Play";
    EXPECT_TRUE(trace.first("sound.play", "name", lineThree)->t > resume);
    EXPECT_FALSE(trace.first("level.change", "name", "sc-00-selector"));

    // The picture a minute into the pause is the picture at its start (character and countdown frozen);
    // a second after Play it has moved on.
    const std::string paused = test::TempDir::read(game.outFile("paused.png"));
    ASSERT_FALSE(paused.empty());
    EXPECT_TRUE(paused == test::TempDir::read(game.outFile("still.png")));
    EXPECT_FALSE(paused == test::TempDir::read(game.outFile("playing.png")));
}

TEST_F(Exercise, HomeTappedTwiceLeavesOnce) {
    GameRun game;
    const RunResult run = runDay(game,
                                 at(1, "tap-node sc-igm-play-btn") + at(5, "tap-node sc-igm-home-btn") +
                                     at(5, "tap-node sc-igm-home-btn") + at(7, "quit"),
                                 {"--start", "sc-03-fox"});
    EXPECT_EQ(run.trace.times("level.change", "name", "sc-00-selector"), std::vector<double>{5.0});
    EXPECT_EQ(run.trace.times("sound.play", "name", kClick), std::vector<double>{5.0})
        << "the second tap reaches a disabled button";
}

// The back key on every level in one session: each day from the selector and back, then the selector
// itself, which ends the app. Each day is tapped together with the next animal, which must not start.
TEST_F(Exercise, TheBackKeyOnEveryDayReturnsToTheSelectorAndOnTheSelectorEndsTheApp) {
    std::string script;
    double t = 1.0;
    std::vector<double> dayTaps, backs;
    for (int day = 1; day <= 7; ++day) {
        script += at(t, "tap-area select-bb-" + std::to_string(day));
        // A second animal in the same frame is ignored: the selector is already leaving.
        script += at(t, "tap-area select-bb-" + std::to_string(day % 7 + 1));
        dayTaps.push_back(t);
        script += at(t + 1.5, "tap-node sc-igm-play-btn");
        script += at(t + 3.0, "key back");
        backs.push_back(t + 3.0);
        t += 4.5;
    }
    script += at(t, "key back") + at(t + 3, "quit");
    GameRun game;
    const RunResult run = runDay(game, script, {"--start", "sc-00-selector"});

    std::vector<std::string> road = {"sc-bootscreen", "sc-00-selector"};
    for (const auto& [level, plan] : programmes()) road.insert(road.end(), {level, "sc-00-selector"});
    EXPECT_EQ(run.trace.levels(), road);
    std::vector<double> selectors = {0.0};
    selectors.insert(selectors.end(), backs.begin(), backs.end());
    EXPECT_EQ(run.trace.times("level.change", "name", "sc-00-selector"), selectors)
        << "at once, with no ad due";
    EXPECT_EQ(run.trace.times("sound.play", "name", kClick), dayTaps) << "a click for each day tapped";
    const auto exit = run.trace.first("app.exit");
    ASSERT_TRUE(exit);
    EXPECT_NEAR(exit->t, t, kFrame);
}

}  // namespace
}  // namespace tovo::scenario
