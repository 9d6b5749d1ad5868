// The grown-ups' additions through the real game: the voice lines' captions (off by default, switched
// on About, kept across launches, shown from a line's start to its end in the device's language) and
// the week page (the current week's days, marked on the mornings a programme was played to its end,
// under a faked clock across midnight, a week's end, time zones and a clock set back).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/render/Image.h"
#include "tests/scenarios/support/Scenario.h"
#include "tests/support/GameRun.h"

namespace tovo::scenario {
namespace {

const std::string kTuesday = "sc-02-rabbit";
const std::string kGate = "at 1 tap-node sc-001-about\nat 2 tap-node answer-btn-* tag 1\n";

// The texts of a voice line in the phrase table the voices are built from: Russian, English.
std::pair<std::string, std::string> phrase(const std::string& name) {
    std::ifstream in(std::string(TOVO_SOURCE_DIR) + "/resources/voice/phrases.txt");
    std::string row;
    while (std::getline(in, row)) {
        std::stringstream cells(row);
        std::string key, ru, en;
        if (!std::getline(cells, key, '|') || !std::getline(cells, ru, '|') || !std::getline(cells, en))
            continue;
        auto trim = [](std::string s) {
            s.erase(0, s.find_first_not_of(' '));
            s.erase(s.find_last_not_of(' ') + 1);
            return s;
        };
        if (trim(key) == name) return {trim(ru), trim(en)};
    }
    return {};
}

// Pixels of the caption pill's colour in the lower half of a screenshot.
int pillPixels(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto image = eng::decodeImage(bytes, file);
    if (!image) return -1;
    int count = 0;
    for (int y = image->height / 2; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const uint8_t* p = image->pixel(x, y);
            if (std::abs(p[0] - 34) <= 2 && std::abs(p[1] - 62) <= 2 && std::abs(p[2] - 82) <= 2) ++count;
        }
    return count;
}

// How many captions stand on screen at `t` by the trace.
int shownAt(const Trace& trace, double t) {
    int shown = 0;
    for (const TraceEvent& e : trace.between(0.0, t, "caption.show")) shown += e.t < t ? 1 : 0;
    for (const TraceEvent& e : trace.between(0.0, t, "caption.hide")) shown -= e.t < t ? 1 : 0;
    return shown;
}

class Parents : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(requirePack()); }
};

// ---- Captions ---------------------------------------------------------------------------------------

TEST_F(Parents, CaptionsAreOffByDefaultAndFollowTheSwitchAcrossLaunches) {
    const std::string play =
        "at 2 tap-node sc-igm-play-btn\nat 3 screenshot speaking\n"
        "at 8 screenshot later-8\nat 9 screenshot later-9\nat 10 screenshot later-10\nat 11 screenshot "
        "later-11\n"
        "at 12 screenshot later-12\nat 12.5 quit\n";
    GameRun game;
    // A first run: no captions, no pill.
    const RunResult fresh = runClean(game, {play, {"--start", kTuesday, "--lang", "en"}, "", 0});
    EXPECT_TRUE(playedNear(fresh.trace, effectFile("en/vt-1"), 2.0));
    EXPECT_TRUE(fresh.trace.all("caption.show").empty());
    EXPECT_EQ(pillPixels(game.outFile("speaking.png")), 0);

    // About's switch, off to on: stored at once.
    const RunResult on = runClean(game, {kGate + "at 4 screenshot about-off\nat 4.5 tap-node captions-btn\n"
                                                 "at 5 screenshot about-on\nat 5.5 quit\n",
                                         {"--start", "sc-00-selector", "--lang", "en"},
                                         "",
                                         0});
    const auto writes = on.trace.all("settings.write", "key", "captionsEnabled");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].json("value"), "true");

    // The next launch shows the step's line from its start to its end, in English.
    const RunResult shown = runClean(game, {play, {"--start", kTuesday, "--lang", "en"}, "", 0});
    const auto voice = shown.trace.first("sound.play", "name", effectFile("en/vt-1"));
    ASSERT_TRUE(voice);
    const auto end = shown.trace.first("sound.end", "handle", voice->get("handle"));
    ASSERT_TRUE(end);
    const auto caption = shown.trace.first("caption.show", "name", "vt-1");
    ASSERT_TRUE(caption);
    EXPECT_DOUBLE_EQ(caption->t, voice->t);
    EXPECT_EQ(caption->get("text"), phrase("vt-1").second);
    EXPECT_NEAR(caption->number("seconds"), end->t - voice->t, 2 * kFrame) << "the line's length";
    const auto hidden = shown.trace.first("caption.hide", "name", "vt-1");
    ASSERT_TRUE(hidden);
    EXPECT_NEAR(hidden->t, end->t, 2 * kFrame) << "gone when the line ends";
    ASSERT_LT(3.0, hidden->t);
    EXPECT_GT(pillPixels(game.outFile("speaking.png")), 5000) << "a pill under the speaking line";
    // A later screenshot between two lines: no pill is left.
    int quiet = 0;
    for (int t = 8; t <= 12 && quiet == 0; ++t)
        if (shownAt(shown.trace, t) == 0) quiet = t;
    ASSERT_NE(quiet, 0) << "a moment between two lines";
    EXPECT_EQ(pillPixels(game.outFile("later-" + std::to_string(quiet) + ".png")), 0);

    // Russian on a Russian device; then off again, and the next launch shows none.
    const RunResult russian = runClean(game, {play, {"--start", kTuesday, "--lang", "ru"}, "", 0});
    const auto ru = russian.trace.first("caption.show", "name", "vt-1");
    ASSERT_TRUE(ru);
    EXPECT_EQ(ru->get("text"), phrase("vt-1").first);
    const RunResult off = runClean(game, {kGate + "at 4.5 tap-node captions-btn\nat 5.5 quit\n",
                                          {"--start", "sc-00-selector", "--lang", "en"},
                                          "",
                                          0});
    EXPECT_EQ(off.trace.all("settings.write", "key", "captionsEnabled").at(0).json("value"), "false");
    const RunResult none = runClean(game, {play, {"--start", kTuesday, "--lang", "en"}, "", 0});
    EXPECT_TRUE(playedNear(none.trace, effectFile("en/vt-1"), 2.0));
    EXPECT_TRUE(none.trace.all("caption.show").empty());
}

// ---- About's layout -----------------------------------------------------------------------------------

// A node's box on screen as a run's "boxes" command wrote it.
struct ScreenBox {
    float x = 0.f, y = 0.f, w = 0.f, h = 0.f;
    float right() const { return x + w; }
    float top() const { return y + h; }
};

// The distance between two boxes along the axis that parts them; negative when they overlap.
float gapBetween(const ScreenBox& a, const ScreenBox& b) {
    return std::max({b.x - a.right(), a.x - b.right(), b.y - a.top(), a.y - b.top()});
}

TEST_F(Parents, AboutKeepsItsHeadingButtonsAndCardApartOnATabletAndAPhoneInBothLanguages) {
    struct Screen {
        const char* size;
        float visibleHeight;
    };
    // A tablet (3:4, the shortest visible area) and a tall phone (390x844 at 3 pixels a point).
    const Screen screens[] = {{"768x1024", 853.f}, {"1170x2532", 1385.f}};
    // Each of these clear of every other by at least kClear design units.
    constexpr float kClear = 16.f;
    const std::vector<std::string> apart = {"about-card", "other-apps-label", "captions-btn",
                                            "week-btn",   "crosspromo-btn-1", "crosspromo-btn-3"};
    const std::vector<std::string> buttons = {"close-btn", "rate-btn",         "captions-btn",
                                              "week-btn",  "crosspromo-btn-1", "crosspromo-btn-3"};
    const std::vector<std::string> credits = [] {  // the labels of the card
        std::vector<std::string> names;
        for (const char* role : {"concept", "illustration", "programming", "animation", "music", "reader"})
            for (const char* part : {"-label", "-name-label"}) names.push_back(role + std::string(part));
        return names;
    }();
    // The card's picture around its drawn panel, in design units: a transparent edge at the top and the
    // sides, and the panel's shadow below it.
    constexpr float kCardEdge = 8.f, kCardFoot = 16.f;
    for (const Screen& screen : screens) {
        for (const char* lang : {"ru", "en"}) {
            const std::string shot = std::string("about-") + screen.size + "-" + lang;
            SCOPED_TRACE(shot);
            GameRun game;
            const RunResult run =
                runClean(game, {kGate + "at 4 boxes\nat 4 screenshot " + shot + "\nat 4.5 quit\n",
                                {"--start", "sc-00-selector", "--lang", lang, "--size", screen.size},
                                "",
                                0});
            ASSERT_EQ(run.trace.levels().back(), "sc-about");
            std::map<std::string, ScreenBox> boxes;
            for (const TraceEvent& e : run.trace.all("node.box"))
                boxes.emplace(e.get("name"), ScreenBox{float(e.number("x")), float(e.number("y")),
                                                       float(e.number("w")), float(e.number("h"))});
            for (const std::vector<std::string>* names : {&apart, &buttons, &credits})
                for (const std::string& name : *names) ASSERT_TRUE(boxes.count(name)) << name;
            ASSERT_TRUE(boxes.count("layout"));
            const float height = boxes.at("layout").h;
            EXPECT_NEAR(height, screen.visibleHeight, 1.f);

            // Big targets, all on screen.
            for (const std::string& name : buttons) {
                const ScreenBox& b = boxes.at(name);
                EXPECT_GE(b.y, 0.f) << name << " leaves the screen";
                EXPECT_LE(b.top(), height) << name << " leaves the screen";
                EXPECT_GE(std::min(b.w, b.h), 60.f) << name << " is a small target";
            }
            // The card, the heading, the grown-ups' buttons and the icons apart.
            for (size_t i = 0; i < apart.size(); ++i)
                for (size_t j = i + 1; j < apart.size(); ++j)
                    EXPECT_GE(gapBetween(boxes.at(apart[i]), boxes.at(apart[j])), kClear)
                        << apart[i] << " and " << apart[j];
            // The rating button inside the card's panel, clear of its foot; the credits above the button,
            // inside the panel and clear of the close button on its corner.
            const ScreenBox& card = boxes.at("about-card");
            const ScreenBox panel{card.x + kCardEdge, card.y + kCardFoot, card.w - 2 * kCardEdge,
                                  card.h - kCardEdge - kCardFoot};
            const ScreenBox& rate = boxes.at("rate-btn");
            EXPECT_GE(rate.y, panel.y + 8.f) << "the rating button hangs over the card's foot";
            EXPECT_GE(rate.x, panel.x);
            EXPECT_LE(rate.right(), panel.right());
            for (const std::string& name : credits) {
                const ScreenBox& box = boxes.at(name);
                EXPECT_GE(box.y, rate.top()) << name << " meets the rating button";
                EXPECT_GE(box.x, panel.x) << name << " leaves the card";
                EXPECT_LE(box.right(), panel.right()) << name << " leaves the card";
                EXPECT_LE(box.top(), panel.top()) << name << " leaves the card";
                EXPECT_GE(gapBetween(box, boxes.at("close-btn")), 0.f) << name << " under the close button";
            }
        }
    }
}

// ---- The week ----------------------------------------------------------------------------------------

struct Morning {
    const char* clock;  // the local wall clock, standing still
    const char* zone;
};

// Plays Tuesday's programme to its end on a faked morning.
void playToTheEnd(GameRun& game, const Morning& morning) {
    const double length = programmes().at(kTuesday).length;
    RunOptions options{"at 2 tap-node sc-igm-play-btn\nat " + std::to_string(length + 4) + " quit\n",
                       {"--start", kTuesday},
                       "",
                       0};
    options.variables = localDate(morning.clock, morning.zone);
    const RunResult run = game.run(options);
    ASSERT_EQ(run.exitStatus, 0) << run.log;
    ASSERT_TRUE(run.trace.first("settings.write", "key", "playedDays")) << morning.clock;
}

// Opens the week page on a faked day and answers what it showed.
TraceEvent viewWeek(GameRun& game, const Morning& morning, const std::string& lang, const std::string& shot) {
    RunOptions options{kGate + "at 4 tap-node week-btn\nat 4.5 tap-node rate-btn\nat 5 screenshot " + shot +
                           "\nat 5.5 key back\n"
                           "at 6.5 screenshot " +
                           shot + "-closed\nat 7 quit\n",
                       {"--start", "sc-00-selector", "--lang", lang},
                       "",
                       0};
    options.variables = localDate(morning.clock, morning.zone);
    const RunResult run = game.run(options);
    EXPECT_EQ(run.exitStatus, 0) << run.log;
    EXPECT_EQ(crashReport(run.log), "");
    EXPECT_EQ(run.trace.times("week.close"), std::vector<double>{5.5}) << "the back key closes the page";
    EXPECT_EQ(run.trace.levels().back(), "sc-about") << "and leaves About as it was";
    EXPECT_TRUE(run.trace.all("url.open").empty()) << "About's buttons lie under the page";
    const auto shown = run.trace.first("week.show");
    return shown ? *shown : TraceEvent{};
}

TEST_F(Parents, TheWeekMarksTheMorningsPlayedToTheEnd) {
    GameRun game;
    // Tuesday 00:30 in Moscow (still Monday in UTC and New York), Thursday 23:59, Friday 00:01.
    playToTheEnd(game, {"2026-12-29 00:30:00", "Europe/Moscow"});
    playToTheEnd(game, {"2026-12-31 23:59:00", "Europe/Moscow"});
    playToTheEnd(game, {"2027-01-01 00:01:00", "Europe/Moscow"});
    const std::string played = "2026-12-29 2026-12-31 2027-01-01";

    struct View {
        Morning morning;
        const char* lang;
        const char* first;
        const char* days;
        const char* played;
    };
    const View views[] = {
        // Saturday: Russian weeks start on Monday, English ones on Sunday; the zone moved, the marks did not.
        {{"2027-01-02 09:00:00", "Europe/Moscow"},
         "ru",
         "mon",
         "2026-12-28 2026-12-29 2026-12-30 2026-12-31 2027-01-01 2027-01-02 2027-01-03",
         played.c_str()},
        {{"2027-01-02 09:00:00", "America/New_York"},
         "en",
         "sun",
         "2026-12-27 2026-12-28 2026-12-29 2026-12-30 2026-12-31 2027-01-01 2027-01-02",
         played.c_str()},
        // Sunday ends the Russian week and starts the English one.
        {{"2027-01-03 09:00:00", "Europe/Moscow"},
         "ru",
         "mon",
         "2026-12-28 2026-12-29 2026-12-30 2026-12-31 2027-01-01 2027-01-02 2027-01-03",
         played.c_str()},
        {{"2027-01-03 09:00:00", "Europe/Moscow"},
         "en",
         "sun",
         "2027-01-03 2027-01-04 2027-01-05 2027-01-06 2027-01-07 2027-01-08 2027-01-09",
         ""},
        // The clock set back to Wednesday: the mornings after it are not marked.
        {{"2026-12-30 09:00:00", "Europe/Moscow"},
         "ru",
         "mon",
         "2026-12-28 2026-12-29 2026-12-30 2026-12-31 2027-01-01 2027-01-02 2027-01-03",
         "2026-12-29"},
    };
    int index = 0;
    for (const View& view : views) {
        SCOPED_TRACE(std::string(view.morning.clock) + " " + view.morning.zone + " " + view.lang);
        const TraceEvent shown = viewWeek(game, view.morning, view.lang, "week-" + std::to_string(index++));
        EXPECT_EQ(shown.get("first"), view.first);
        EXPECT_EQ(shown.get("days"), view.days);
        EXPECT_EQ(shown.get("played"), view.played);
        EXPECT_EQ(shown.get("reminders"), "yes") << "the desktop's Java part schedules them: no notice";
    }

    // Played on that set-back Wednesday: the stamps from the clock that ran ahead give way.
    playToTheEnd(game, {"2026-12-30 08:00:00", "Europe/Moscow"});
    const TraceEvent after = viewWeek(game, {"2026-12-30 09:00:00", "Europe/Moscow"}, "ru", "week-back");
    EXPECT_EQ(after.get("played"), "2026-12-29 2026-12-30");
}

}  // namespace
}  // namespace tovo::scenario
