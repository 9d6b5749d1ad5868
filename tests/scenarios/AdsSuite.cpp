// The house ads on every weekday, with the local date set from outside: four days promote the course page
// when the scene opens, three the site when the child leaves; a tap opens the link, the close button hides
// the ad, and the day stamp keeps the ad from coming back that day.
#include <gtest/gtest.h>

#include <ctime>

#include "engine/render/Image.h"
#include "tests/scenarios/support/Scenario.h"
#include "tests/support/GameRun.h"

namespace tovo::scenario {
namespace {

enum class Dismiss { Tap, Close, BackKey };

struct AdsCase {
    const char* level;
    int day;  // of December 2026: the 21st is a Monday
    const char* zone;
    bool atStart;  // the level's promotion is shown when the scene opens
    Dismiss dismiss;
};

std::string at(double t, const std::string& command) {
    return "at " + std::to_string(t) + " " + command + "\n";
}

// The ad day stamp of a calendar date: its weekday, Sunday = 1.
int stampOf(int day) {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    const std::time_t t = timegm(&tm);
    gmtime_r(&t, &tm);
    return tm.tm_wday + 1;
}

class HouseAds : public ::testing::TestWithParam<AdsCase> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(requirePack()); }
};

TEST_P(HouseAds, ShownOnceADayAtItsMomentAndDismissedByTapOrClose) {
    const AdsCase c = GetParam();
    const std::string area = std::string("select-bb-") + c.level[4];
    const char* dismiss = c.dismiss == Dismiss::Tap     ? "tap-node ads-picture"
                          : c.dismiss == Dismiss::Close ? "tap-node ads-close-btn"
                                                        : "key back";
    // First visit of the day: the start ad on opening, or the end ad on leaving (back key at 3). Then a
    // second visit the same day finds no ad at either moment.
    std::string script = at(1, c.atStart ? dismiss : "tap-node ads-picture") +
                         at(2, "tap-node sc-igm-play-btn") + at(3, "key back") +
                         at(4, c.atStart ? "tap-node ads-picture" : dismiss) + at(6, "tap-area " + area) +
                         at(7.5, "tap-node ads-picture") + at(8, "key back") +
                         at(9.5, "tap-node ads-picture") + at(10, "quit");
    GameRun game;
    RunOptions options{script, {"--start", c.level}, "", 0};
    options.variables = localDate("@2026-12-" + std::to_string(c.day) + " 08:00:00", c.zone);
    const RunResult run = game.run(options);
    ASSERT_EQ(run.exitStatus, 0) << run.log;
    EXPECT_EQ(crashReport(run.log), "");
    const Trace& trace = run.trace;

    const std::string key = c.atStart ? "firstAdsDate" : "endAdsDate";
    const auto stamps = trace.all("settings.write", "key", key);
    ASSERT_EQ(stamps.size(), 1u) << "one showing a day";
    EXPECT_EQ(stamps[0].json("value"), std::to_string(stampOf(c.day)));
    EXPECT_NEAR(stamps[0].t, c.atStart ? 0.0 : 3.0, 0.1) << "stamped when shown";
    EXPECT_FALSE(trace.first("settings.write", "key", c.atStart ? "endAdsDate" : "firstAdsDate"));

    // The ad stood where it should and nowhere else: the one tap-node on the picture that is not a miss.
    const double shownAt = c.atStart ? 1.0 : 4.0;
    std::vector<double> misses = trace.times("input.miss", "name", "ads-picture");
    std::vector<double> expectedMisses = {c.atStart ? 4.0 : 1.0, 7.5, 9.5};
    if (c.dismiss == Dismiss::Close || c.dismiss == Dismiss::BackKey) {
        EXPECT_TRUE(trace.times("input.miss", "name", "ads-close-btn").empty());
    }
    EXPECT_EQ(misses, expectedMisses);

    const auto urls = trace.all("url.open");
    if (c.dismiss == Dismiss::Tap) {
        ASSERT_EQ(urls.size(), 1u);
        EXPECT_DOUBLE_EQ(urls[0].t, shownAt);
        EXPECT_EQ(urls[0].get("url").rfind("https://", 0), 0u);
    } else {
        EXPECT_TRUE(urls.empty()) << "only the picture opens the link";
    }

    // The way back to the selector: straight on a start-ad day; on an end-ad day after the tap, the 0.3 s
    // hide, or a second back key, which finds the day already stamped.
    double leave = 3.0;
    if (!c.atStart) leave = c.dismiss == Dismiss::Close ? 4.3 : 4.0;
    const std::vector<double> selector = trace.times("level.change", "name", "sc-00-selector");
    ASSERT_EQ(selector.size(), 2u) << "left twice";
    EXPECT_NEAR(selector[0], leave, 1.5 * kFrame);
    EXPECT_NEAR(selector[1], 8.0, 1.5 * kFrame) << "the second visit finds no ad";
    EXPECT_EQ(trace.times("analytics.event", "name", "MENU_PLAY_TAP").size(), 2u) << "Play was not covered";
}

INSTANTIATE_TEST_SUITE_P(
    EveryWeekday, HouseAds,
    ::testing::Values(AdsCase{"sc-01-cat", 21, "UTC", true, Dismiss::Close},
                      AdsCase{"sc-02-rabbit", 22, "Europe/Moscow", false, Dismiss::Tap},
                      AdsCase{"sc-03-fox", 23, "America/New_York", true, Dismiss::Tap},
                      AdsCase{"sc-04-koala", 24, "Asia/Tokyo", false, Dismiss::Close},
                      AdsCase{"sc-05-panda", 25, "UTC", true, Dismiss::Close},
                      AdsCase{"sc-06-dog", 26, "Europe/Berlin", false, Dismiss::BackKey},
                      AdsCase{"sc-07-tiger", 27, "Australia/Sydney", true, Dismiss::Tap}),
    [](const ::testing::TestParamInfo<AdsCase>& c) { return std::string(c.param.level).substr(6); });

// The end ad at the end of the whole programme, and the programme going on behind an end ad brought up by
// the back key.
TEST(EndAd, ComesAtTheProgrammesLengthAndTheProgrammeGoesOnBehindIt) {
    ASSERT_NO_FATAL_FAILURE(requirePack());
    const ProgrammePlan rabbit = programmes().at("sc-02-rabbit");
    const double play = 1.0, end = play + rabbit.length;
    GameRun whole;
    RunOptions options{
        at(play, "tap-node sc-igm-play-btn") + at(end + 1, "tap-node ads-close-btn") + at(end + 3, "quit"),
        {"--start", "sc-02-rabbit", "--lang", "ru"},
        "",
        0};
    options.variables = localDate("@2026-12-22 08:00:00");
    const RunResult played = whole.run(options);
    ASSERT_EQ(played.exitStatus, 0) << played.log;
    const auto stamp = played.trace.first("settings.write", "key", "endAdsDate");
    ASSERT_TRUE(stamp);
    EXPECT_NEAR(stamp->t, end, 2 * kFrame) << "the ad comes when the last step ends";
    EXPECT_EQ(played.trace.times("input.miss").size(), 0u) << "its close button was there";
    const std::vector<double> back = played.trace.times("level.change", "name", "sc-00-selector");
    ASSERT_EQ(back.size(), 1u);
    EXPECT_NEAR(back[0], end + 1.3, 1.5 * kFrame) << "after the close button's 0.3 s hide";

    const ProgrammePlan koala = programmes().at("sc-04-koala");
    const double secondBack = play + koala.steps[3].start;
    GameRun early;
    options = {at(play, "tap-node sc-igm-play-btn") + at(5, "key back") + at(secondBack, "key back") +
                   at(secondBack + 2, "quit"),
               {"--start", "sc-04-koala", "--lang", "ru"},
               "",
               0};
    options.variables = localDate("@2026-12-24 08:00:00");
    const RunResult left = early.run(options);
    ASSERT_EQ(left.exitStatus, 0) << left.log;
    EXPECT_TRUE(left.trace.first("settings.write", "key", "endAdsDate"));
    EXPECT_TRUE(playedNear(left.trace, effectFile("ru/" + koala.steps[2].voice), play + koala.steps[2].start))
        << "the next step speaks behind the ad";
    EXPECT_EQ(left.trace.times("level.change", "name", "sc-00-selector"), std::vector<double>{secondBack})
        << "the second back key finds the day stamped";
}

// On a 9:19.5 frame the picture stands between black bands that lie over the menu's buttons and the
// grass: the ad takes those taps too, and only once it is closed do Home and Play answer.
TEST(StartAd, TakesEveryTouchOnATallScreen) {
    ASSERT_NO_FATAL_FAILURE(requirePack());
    GameRun game;
    const int today = todayStampUtc();
    seedSettings(game.dataFile("UserDefault.json"), {{"firstAdsDate", today % 7 + 1}, {"endAdsDate", today}});
    // Play and Home near their top edges (Play left of the close button), which lie in the upper band;
    // the grass in the lower band.
    const std::string play = "tap-node sc-igm-play-btn 0.1 0.95";
    RunOptions options{at(1, "screenshot tall") + at(1, play) + at(1.5, "tap 320 30") +
                           at(2, "tap-node sc-igm-home-btn 0.5 0.95") + at(3, "tap-node ads-close-btn") +
                           at(4, play) + at(5, "quit"),
                       {"--start", "sc-01-cat", "--lang", "ru", "--size", "1080x2340"},
                       "TZ=UTC",
                       0};
    const RunResult run = game.run(options);
    ASSERT_EQ(run.exitStatus, 0) << run.log;
    const Trace& trace = run.trace;
    ASSERT_TRUE(trace.first("settings.write", "key", "firstAdsDate")) << "the start ad was up";

    EXPECT_TRUE(trace.between(0.5, 3.0, "sound.play").empty()) << "no click, no flower";
    EXPECT_TRUE(trace.all("url.open").empty());
    EXPECT_FALSE(trace.first("level.change", "name", "sc-00-selector")) << "Home did not answer";
    EXPECT_EQ(trace.times("analytics.event", "name", "MENU_PLAY_TAP"), (std::vector<double>{4.0, 4.0}))
        << "Play answers only once the ad is closed";

    // Each tap before the close lands on black, outside the picture.
    const std::string shot = test::TempDir::read(game.outFile("tall.png"));
    eng::Result<eng::Image> picture = eng::decodeImage(shot, "tall.png");
    ASSERT_TRUE(picture) << picture.error();
    const auto view = trace.first("view");
    ASSERT_TRUE(view);
    const double toPixels = picture->width / view->number("design_w");
    const auto taps = trace.between(0.5, 2.5, "input.tap");
    EXPECT_EQ(taps.size(), 3u);
    for (const TraceEvent& tap : taps) {
        const int x = static_cast<int>(tap.number("x") * toPixels);
        const int y = picture->height - 1 - static_cast<int>(tap.number("y") * toPixels);
        const uint8_t* rgba = picture->pixel(x, y);
        EXPECT_EQ(rgba[0] + rgba[1] + rgba[2], 0) << "the tap at " << tap.t << " is on a band";
    }
}

}  // namespace
}  // namespace tovo::scenario
