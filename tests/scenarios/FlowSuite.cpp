// The screens around the exercises, as a child and a parent meet them: the boot screen, the day selector,
// the parental gate, About, the sound switch across launches, the two languages, the reminders a launch
// leaves, and the app sent to the background in the middle of a step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>

#include "Classes/LocaTable.h"
#include "tests/scenarios/support/Scenario.h"
#include "tests/scenarios/support/UserFiles.h"
#include "tests/support/GameRun.h"

namespace tovo::scenario {
namespace {

const std::string kClick = effectFile("other/click");
const std::string kButtonFx = effectFile("fx-button");

class Flow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(requirePack()); }
};

TEST_F(Flow, BootShowsTheSelectorWhenTheLogoEndsAndIgnoresTheBackKeyTillThen) {
    const double logo = animationLength("bootscreen", "animation");
    ASSERT_GT(logo, 0.0);
    GameRun game;
    // The back key during the logo changes nothing; on the selector it ends the app.
    const double back = logo + 2.0;
    const RunResult run = runClean(game, {"at 0.5 key back\nat " + std::to_string(back) + " key back\nat " +
                                              std::to_string(back + 5) + " quit\n",
                                          {},
                                          "",
                                          0});
    EXPECT_EQ(run.trace.levels(), (std::vector<std::string>{"sc-bootscreen", "sc-00-selector"}));
    const auto selector = run.trace.first("level.change", "name", "sc-00-selector");
    ASSERT_TRUE(selector);
    EXPECT_NEAR(selector->t, logo + 0.1, 1.5 * kFrame) << "the logo's length plus 0.1 s";
    EXPECT_TRUE(playedNear(run.trace, effectFile("logo"), 0.0));
    EXPECT_EQ(run.trace.first("sound.play", "name", effectFile("logo")).value_or(TraceEvent{}).json("loop"),
              "false")
        << "the jingle plays once, not on over the selector";
    EXPECT_TRUE(playedNear(run.trace, effectFile("startgame"), selector->t));
    const auto exit = run.trace.first("app.exit");
    ASSERT_TRUE(exit);
    EXPECT_NEAR(exit->t, back, 1.5 * kFrame) << "the back key on the selector ends the app";
}

TEST_F(Flow, TheGateLetsOnlyARightAnswerThroughAndAboutClosesRatesAndGoesBack) {
    GameRun game;
    const std::string script =
        // wrong answer: press feedback, the gate closes, the selector stays
        "at 1 tap-node sc-001-about\n"
        "at 2 tap-node answer-btn-* tag 0\n"
        "at 3 tap-node answer-btn-*\n"
        // the background: no feedback, closed
        "at 4 tap-node sc-001-about\n"
        "at 5 tap-node captcha-popup-bkg 0.03 0.03\n"
        "at 6 tap-node answer-btn-*\n"
        // right answer: About
        "at 7 tap-node sc-001-about\n"
        "at 8 tap-node answer-btn-* tag 1\n"
        "at 10 tap-node rate-btn\n"
        "at 11 tap-node rate-btn\n"
        "at 12 tap-node close-btn\n"
        // again, and leave About with the back key
        "at 14 tap-node sc-001-about\n"
        "at 15 tap-node answer-btn-* tag 1\n"
        "at 17 key back\n"
        "at 19 quit\n";
    const RunResult run = runClean(game, {script, {"--start", "sc-00-selector"}, "", 0});
    const Trace& trace = run.trace;

    EXPECT_EQ(trace.times("input.miss", "name", "answer-btn-*"), (std::vector<double>{3.0, 6.0}))
        << "every answer and the background close the gate";
    EXPECT_EQ(trace.times("sound.play", "name", kButtonFx), (std::vector<double>{2.0, 8.0, 15.0}))
        << "the press feedback for answers only";
    EXPECT_EQ(trace.times("vibrate"), (std::vector<double>{2.0, 8.0, 15.0}));

    std::vector<std::pair<double, std::string>> changes;
    for (const TraceEvent& e : trace.all("level.change")) changes.emplace_back(e.t, e.get("name"));
    const std::vector<std::pair<double, std::string>> road = {
        {0.0, "sc-bootscreen"},   {0.0, "sc-00-selector"}, {8.0, "sc-about"},
        {12.0, "sc-00-selector"}, {15.0, "sc-about"},      {17.0, "sc-00-selector"}};
    EXPECT_EQ(changes, road);

    // Clicks: the selector's after a right answer, rate, close; none for the back key.
    EXPECT_EQ(trace.times("sound.play", "name", kClick), (std::vector<double>{8.0, 10.0, 12.0, 15.0}));
    const auto urls = trace.all("url.open");
    ASSERT_EQ(urls.size(), 1u) << "the rate button works once per visit";
    EXPECT_DOUBLE_EQ(urls[0].t, 10.0);
    EXPECT_EQ(urls[0].get("url").rfind("https://", 0), 0u) << urls[0].get("url");
    EXPECT_TRUE(trace.all("input.miss", "command", "tap-node").size() == 2u)
        << "every other target was there";
}

TEST_F(Flow, TheSoundSwitchHoldsAcrossTwoLaunches) {
    GameRun game;
    const RunResult first = runClean(game, {"at 1 tap-node sc-001-sound-off\n"
                                            "at 2 tap-node sc-001-sound-off\n"
                                            "at 3 quit\n",
                                            {"--start", "sc-00-selector"},
                                            "",
                                            0});
    const auto off = first.trace.all("settings.write", "key", "SOUND_ENABLED");
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].json("value"), "false");
    EXPECT_TRUE(first.trace.between(1.0, 3.0, "sound.play").empty()) << "switching off makes no click";
    EXPECT_EQ(first.trace.times("input.miss", "name", "sc-001-sound-off"), std::vector<double>{2.0})
        << "the off button gives way to the on button";

    const RunResult second = runClean(game, {"at 1 tap-node sc-001-sound-off\n"
                                             "at 2 tap-node sc-001-sound-on\n"
                                             "at 3 quit\n",
                                             {"--start", "sc-00-selector"},
                                             "",
                                             0});
    EXPECT_TRUE(second.trace.between(0.0, 2.0, "sound.play").empty()) << "the second launch starts silent";
    EXPECT_EQ(second.trace.times("input.miss", "name", "sc-001-sound-off"), std::vector<double>{1.0});
    const auto on = second.trace.all("settings.write", "key", "SOUND_ENABLED");
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0].json("value"), "true");
    EXPECT_EQ(second.trace.times("sound.play", "name", kClick), std::vector<double>{2.0})
        << "switching on clicks";
    std::string why;
    const auto settings = readSettings(game.dataFile("UserDefault.json"), why);
    ASSERT_TRUE(settings) << why;
    EXPECT_EQ(settings->at("SOUND_ENABLED"), "true");
}

struct LanguageCase {
    const char* code;
    int column;  // LocaEntry's text index
};

class Languages : public Flow, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(Languages, VoiceLinesAndRemindersSpeakTheDevicesLanguage) {
    const LanguageCase lang = GetParam();
    std::map<std::string, LocaEntry> table;
    locaFillTable(table);
    GameRun game;
    const auto plan = programmes().at("sc-01-cat");
    seedSettings(game.dataFile("UserDefault.json"), {{"firstAdsDate", 4}, {"endAdsDate", 4}});
    RunOptions options{
        "at 1 tap-node sc-igm-play-btn\nat 2 quit\n", {"--lang", lang.code, "--start", "sc-01-cat"}, "", 0};
    options.variables = localDate("@2026-12-23 08:00:00");
    const RunResult run = runClean(game, options);

    EXPECT_TRUE(playedNear(run.trace, effectFile(std::string(lang.code) + "/" + plan.steps[0].voice), 1.0))
        << run.log;
    // Wednesday 08:00: today's reminder first, then the week in calendar order.
    const char* week[] = {"NOTIFY_WED", "NOTIFY_THU", "NOTIFY_FRI", "NOTIFY_SUT",
                          "NOTIFY_SUN", "NOTIFY_MON", "NOTIFY_TUE"};
    const auto pushes = run.trace.all("notify.push");
    ASSERT_EQ(pushes.size(), 7u);
    for (size_t i = 0; i < pushes.size(); ++i) {
        EXPECT_EQ(pushes[i].get("message"), table.at(week[i]).texts[lang.column]) << week[i];
        EXPECT_EQ(pushes[i].get("title"), "tovoFitness");
    }
}

INSTANTIATE_TEST_SUITE_P(RussianAndEnglish, Languages,
                         ::testing::Values(LanguageCase{"ru", LocaEntry::kRussian},
                                           LanguageCase{"en", LocaEntry::kEnglish}),
                         [](const ::testing::TestParamInfo<LanguageCase>& c) {
                             return std::string(c.param.code);
                         });

// The selector's picture carries the day names: the English and the Russian picture differ, while two
// runs in one language draw the same picture (so the difference is the language's).
TEST_F(Flow, TheSelectorPictureFollowsTheDevicesLanguage) {
    auto selectorPicture = [this](const char* code) {
        GameRun game;
        runClean(game, {"at 3 screenshot selector\nat 3.5 quit\n",
                        {"--lang", code, "--start", "sc-00-selector"},
                        "TZ=UTC",
                        0});
        return test::TempDir::read(game.outFile("selector.png"));
    };
    const std::string english = selectorPicture("en");
    ASSERT_FALSE(english.empty());
    EXPECT_TRUE(english == selectorPicture("en"));
    EXPECT_FALSE(english == selectorPicture("ru"));
}

// Milliseconds since the epoch of a UTC calendar time.
long long epochMs(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return static_cast<long long>(timegm(&tm)) * 1000;
}

struct ReminderCase {
    const char* name;
    const char* localTime;
    const char* zone;
    long long nowMs;  // the same moment in UTC
    const char* firstText;
    size_t count;
};

class Reminders : public Flow, public ::testing::WithParamInterface<ReminderCase> {};

// The week scheduled at launch, as the trace shows it and as the pending-reminders file keeps it: the
// faked clock must reach the C library (delays) and the JVM (due times) alike.
TEST_P(Reminders, ALaunchLeavesOneWeekOfMorningReminders) {
    const ReminderCase c = GetParam();
    std::map<std::string, LocaEntry> table;
    locaFillTable(table);
    GameRun game;
    RunOptions options{"at 0.5 quit\n", {"--lang", "en"}, "", 0};
    options.variables = localDate(c.localTime, c.zone);
    // Two launches: the second replaces the first week instead of adding to it.
    runClean(game, options);
    const RunResult run = runClean(game, options);

    const auto pushes = run.trace.all("notify.push");
    ASSERT_EQ(pushes.size(), c.count);
    EXPECT_EQ(pushes[0].get("message"), table.at(c.firstText).texts[LocaEntry::kEnglish]);
    EXPECT_TRUE(run.trace.first("notify.cancel", "id", "ALL"));

    const std::string file = game.dataFile("pending-reminders.tsv");
    ASSERT_EQ(checkReminders(file), "");
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    std::vector<long long> due;
    while (std::getline(in, line)) {
        if (!line.empty()) due.push_back(std::stoll(line.substr(0, line.find('\t'))));
    }
    ASSERT_EQ(due.size(), c.count) << "one week, not two";
    for (size_t i = 0; i < due.size(); ++i) {
        const long long expected = c.nowMs + static_cast<long long>(pushes[i].number("delay_ms"));
        // The Java side adds the delay to its own clock a few milliseconds later.
        EXPECT_NEAR(static_cast<double>(due[i]), static_cast<double>(expected), 1000.0) << "reminder " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Launches, Reminders,
    ::testing::Values(
        // A second before nine: today's reminder one second ahead, Saturday's text then Sunday's.
        ReminderCase{"SaturdayBeforeNine", "2026-12-26 08:59:59", "Europe/Moscow",
                     epochMs(2026, 12, 26, 5, 59, 59), "NOTIFY_SUT", 7},
        // At nine today is over: six from tomorrow.
        ReminderCase{"WednesdayAtNine", "2026-12-23 09:00:00", "UTC", epochMs(2026, 12, 23, 9, 0, 0),
                     "NOTIFY_THU", 6},
        // The 30th of a 30-day month runs into the next month; the texts follow the real dates.
        ReminderCase{"EndOfMonth", "2026-11-30 07:00:00", "Asia/Tokyo", epochMs(2026, 11, 29, 22, 0, 0),
                     "NOTIFY_MON", 7}),
    [](const ::testing::TestParamInfo<ReminderCase>& c) { return std::string(c.param.name); });

TEST_F(Flow, BackgroundInTheMiddleOfAStepHoldsTheStepWhereItStood) {
    GameRun game;
    const auto plan = programmes().at("sc-02-rabbit");
    const int today = todayStampUtc();
    seedSettings(game.dataFile("UserDefault.json"), {{"firstAdsDate", today}, {"endAdsDate", today}});
    const double play = 1.0, away = 11.0, back = 41.0;
    const double nextStep = play + plan.steps[2].start + (back - away);
    RunOptions options{"at 1 tap-node sc-igm-play-btn\nat 11 background\nat 41 foreground\nat " +
                           std::to_string(nextStep + 1) + " quit\n",
                       {"--lang", "ru", "--start", "sc-02-rabbit"},
                       "TZ=UTC",
                       0};
    const RunResult run = runClean(game, options);
    EXPECT_EQ(run.trace.times("sound.suspend"), std::vector<double>{away});
    EXPECT_EQ(run.trace.times("sound.resume").back(), back);
    EXPECT_TRUE(run.trace.between(away, back, "sound.play").empty()) << "nothing speaks in the background";
    EXPECT_TRUE(playedNear(run.trace, effectFile("ru/" + plan.steps[2].voice), nextStep))
        << "the step goes on from where it stood";
    EXPECT_TRUE(run.trace.times("sound.play", "name", effectFile("ru/" + plan.steps[2].voice)).size() == 1u);
}

// Leaving twice: two triggers of a leave in one frame, or a leave just before the level's own timer or
// animation would leave too. Each row leaves once, starts no step after the leave and builds the
// selector (with its jingle) at most once.
struct LeaveCase {
    const char* name;
    const char* level;   // --start
    bool endAdDue;       // the end ad has not been shown today
    std::string before;  // the session up to the triggers
    double at;           // when the first trigger comes
    std::string triggers;
    const char* leadsTo;
};

void PrintTo(const LeaveCase& c, std::ostream* out) {
    *out << c.name;
}

std::string at(double t, const std::string& command) {
    return "at " + std::to_string(t) + " " + command + "\n";
}

const ProgrammePlan& catPlan() {
    static const ProgrammePlan plan = programmes().at("sc-01-cat");
    return plan;
}

class LeavingTwice : public Flow, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingTwice, OneChangeNoStepAfterTheLeaveAndOneJingle) {
    const LeaveCase& c = GetParam();
    GameRun game;
    const int today = todayStampUtc();
    seedSettings(game.dataFile("UserDefault.json"),
                 {{"firstAdsDate", today}, {"endAdsDate", c.endAdDue ? today % 7 + 1 : today}});
    const RunResult run = runClean(
        game,
        {c.before + c.triggers + at(c.at + 2, "quit"), {"--lang", "ru", "--start", c.level}, "TZ=UTC", 0});
    const Trace& trace = run.trace;
    EXPECT_TRUE(trace.all("input.miss").empty()) << "every trigger found its target";

    std::vector<std::string> changes;
    for (const TraceEvent& e : trace.all("level.change"))
        if (e.t >= c.at) changes.push_back(e.get("name"));
    EXPECT_EQ(changes, std::vector<std::string>{c.leadsTo});
    const size_t jingles = std::string(c.leadsTo) == "sc-00-selector" ? 1 : 0;
    size_t jinglesAfter = 0;
    for (double t : trace.times("sound.play", "name", effectFile("startgame"))) jinglesAfter += t >= c.at;
    EXPECT_EQ(jinglesAfter, jingles);

    // No voice line from the frame after the triggers on, and no step's opening line even in theirs.
    std::vector<std::string> stepLines;
    for (const auto& [level, plan] : programmes())
        for (const StepPlan& step : plan.steps) stepLines.push_back(effectFile("ru/" + step.voice));
    for (const TraceEvent& e : trace.all("sound.play")) {
        const std::string name = e.get("name");
        if (e.t > c.at + 1e-6 && name.rfind("res/sounds/ru/", 0) == 0)
            ADD_FAILURE() << name << " speaks at " << e.t << " after the leave";
        else if (e.t >= c.at && std::find(stepLines.begin(), stepLines.end(), name) != stepLines.end())
            ADD_FAILURE() << "a step starts at " << e.t << ": " << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, LeavingTwice,
    ::testing::Values(
        // The step timer runs out 0.2 s after Home, during the cross-fade, into an exercise with a line.
        LeaveCase{"HomeThenTheStepTimer", "sc-01-cat", false, at(1, "tap-node sc-igm-play-btn"),
                  1 + catPlan().steps[2].start - 0.2,
                  at(1 + catPlan().steps[2].start - 0.2, "tap-node sc-igm-home-btn"), "sc-00-selector"},
        // The last step's timer would leave a second time.
        LeaveCase{"BackThenTheLastStepsEnd", "sc-01-cat", false, at(1, "tap-node sc-igm-play-btn"),
                  1 + catPlan().length - 0.2, at(1 + catPlan().length - 0.2, "key back"), "sc-00-selector"},
        LeaveCase{"HomeAndPlayInOneFrame", "sc-01-cat", false, "", 2,
                  at(2, "tap-node sc-igm-home-btn") + at(2, "tap-node sc-igm-play-btn"), "sc-00-selector"},
        LeaveCase{"TwoBackKeysOnAWeekday", "sc-03-fox", false, at(1, "tap-node sc-igm-play-btn"), 5,
                  at(5, "key back") + at(5, "key back"), "sc-00-selector"},
        // The end ad's close button leaves after its 0.3 s hide; the back key comes during it.
        LeaveCase{"EndAdCloseThenBack", "sc-02-rabbit", true,
                  at(1, "tap-node sc-igm-play-btn") + at(3, "key back"), 5,
                  at(5, "tap-node ads-close-btn") + at(5.1, "key back"), "sc-00-selector"},
        LeaveCase{"EndAdPictureAndBackInOneFrame", "sc-04-koala", true,
                  at(1, "tap-node sc-igm-play-btn") + at(3, "key back"), 5,
                  at(5, "tap-node ads-picture") + at(5, "key back"), "sc-00-selector"},
        LeaveCase{"AboutCloseAndBackInOneFrame", "sc-about", false, "", 2,
                  at(2, "tap-node close-btn") + at(2, "key back"), "sc-00-selector"},
        LeaveCase{"RightAnswerAndDayTapInOneFrame", "sc-00-selector", false, at(1, "tap-node sc-001-about"),
                  2, at(2, "tap-node answer-btn-* tag 1") + at(2, "tap-area select-bb-3"), "sc-about"}),
    [](const ::testing::TestParamInfo<LeaveCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace tovo::scenario
