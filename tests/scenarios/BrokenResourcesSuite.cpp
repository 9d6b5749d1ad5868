// Every kind of resource the game loads, missing and cut short, in a copy of the pack made of links to the
// real one: the run names the file in its log, does not crash, and the child still gets back to the day
// selector (the back key, Home, past an ad if one stands in the way).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "tests/scenarios/support/Scenario.h"
#include "tests/support/GameRun.h"

namespace tovo::scenario {
namespace fs = std::filesystem;
namespace {

// The way a child takes to where the resource is needed and back to the selector.
enum class Road {
    Launch,   // the boot screen, then the selector
    Day,      // a weekday scene: Play, then the back key
    DayTap,   // the selector: a day tapped, then the back key
    Gate,     // the selector's gate: a wrong answer, then a day and back
    About,    // through the gate to About and back with the back key
    StartAd,  // Monday's first opening of the day: the back key past the start ad
    EndAd,    // Tuesday left for the first time that day: past the end ad
};

struct Broken {
    const char* file;  // below res/
    Road road;
    const char* level;  // the weekday scene of Road::Day
};

enum class Damage { Missing, Truncated };

using BrokenCase = std::tuple<Broken, Damage>;

void PrintTo(const Broken& broken, std::ostream* out) {
    *out << broken.file;
}

// A copy of the pack whose entries are links to the real pack, except along the path to `file`, which is
// made of real folders so that the one file can be taken away or replaced.
std::string linkedPackWithout(const fs::path& pack, const fs::path& copy, const fs::path& file) {
    fs::create_directories(copy);
    fs::path source = pack, target = copy;
    for (auto part = file.begin(); part != file.end(); ++part) {
        for (const auto& entry : fs::directory_iterator(source)) {
            if (entry.path().filename() == *part) continue;
            fs::create_symlink(entry.path(), target / entry.path().filename());
        }
        source /= *part;
        target /= *part;
        if (std::next(part) != file.end()) fs::create_directory(target);
    }
    return target.string();
}

std::string roadScript(Road road) {
    switch (road) {
        case Road::Launch:
            return "at 6 quit\n";
        case Road::Day:
            return "at 1 tap-node sc-igm-play-btn\nat 3 key back\nat 5 quit\n";
        case Road::DayTap:
            return "at 1 tap-area select-bb-1\nat 3 key back\nat 5 quit\n";
        case Road::Gate:
            return "at 1 tap-node sc-001-about\nat 2 tap-node answer-btn-* tag 0\nat 3 tap-area select-bb-1\n"
                   "at 5 key back\nat 7 quit\n";
        case Road::About:
            return "at 1 tap-node sc-001-about\nat 2 tap-node answer-btn-* tag 1\nat 4 key back\nat 6 quit\n";
        case Road::StartAd:
            return "at 1 key back\nat 3 quit\n";
        case Road::EndAd:
            return "at 1 key back\nat 2 key back\nat 4 quit\n";
    }
    return {};
}

std::vector<std::string> roadArguments(Road road, const std::string& level) {
    switch (road) {
        case Road::Launch:
            return {};
        case Road::Day:
            return {"--start", level, "--lang", "en"};
        case Road::StartAd:
            return {"--start", "sc-01-cat"};
        case Road::EndAd:
            return {"--start", "sc-02-rabbit"};
        default:
            return {"--start", "sc-00-selector"};
    }
}

// The log's lines that name the file.
std::vector<std::string> linesNaming(const std::string& log, const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.find(name) != std::string::npos) lines.push_back(line);
    }
    return lines;
}

class BrokenResource : public ::testing::TestWithParam<BrokenCase> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(requirePack()); }
};

TEST_P(BrokenResource, IsNamedInTheLogAndTheChildStillReachesTheSelector) {
    const auto [broken, damage] = GetParam();
    GameRun game;
    const fs::path real = fs::path(packDir()) / "res" / broken.file;
    ASSERT_TRUE(fs::is_regular_file(real)) << real;
    const fs::path copy = game.dir().path() / "pack";
    const std::string damaged = linkedPackWithout(packDir(), copy, fs::path("res") / broken.file);
    if (damage == Damage::Truncated) {
        // The first half, at most 200 bytes: past the magic numbers, short of anything whole.
        const std::string bytes = test::TempDir::read(real.string());
        std::ofstream(damaged, std::ios::binary) << bytes.substr(0, std::min<size_t>(bytes.size() / 2, 200));
    }

    RunOptions options{roadScript(broken.road), roadArguments(broken.road, broken.level), "", 0};
    options.resources = copy.string();
    if (broken.road == Road::StartAd || broken.road == Road::EndAd) {
        options.variables = localDate("@2026-12-23 08:00:00");  // no stamps yet: the ad is due
    } else {
        const int today = todayStampUtc();
        seedSettings(game.dataFile("UserDefault.json"), {{"firstAdsDate", today}, {"endAdsDate", today}});
        options.environment = "TZ=UTC";
    }
    const RunResult run = game.run(options);

    ASSERT_EQ(run.exitStatus, 0) << run.log;
    EXPECT_EQ(crashReport(run.log), "");
    const std::string name = fs::path(broken.file).filename().string();
    const std::string log = run.log + run.systemLog;
    EXPECT_FALSE(linesNaming(log, name).empty()) << "no log line names " << name << "\n" << log;
    const std::vector<std::string> levels = run.trace.levels();
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels.back(), "sc-00-selector") << "the child is left on " << levels.back();
    if (broken.road != Road::Launch) {
        EXPECT_GE(levels.size(), 3u) << "the way there and back";
    }
}

const Broken kBroken[] = {
    // scene files
    {"sc-bootscreen.csb", Road::Launch, ""},
    {"sc-00-selector.csb", Road::Launch, ""},
    {"sc-01-cat.csb", Road::Day, "sc-01-cat"},
    {"sc-02-rabbit.csb", Road::Day, "sc-02-rabbit"},
    {"sc-03-fox.csb", Road::Day, "sc-03-fox"},
    {"sc-04-koala.csb", Road::Day, "sc-04-koala"},
    {"sc-05-panda.csb", Road::Day, "sc-05-panda"},
    {"sc-06-dog.csb", Road::Day, "sc-06-dog"},
    {"sc-07-tiger.csb", Road::Day, "sc-07-tiger"},
    {"sc-about.csb", Road::About, ""},
    {"ScIngameMenuNode.csb", Road::Day, "sc-01-cat"},
    {"CaptchaPopup.csb", Road::Gate, ""},
    // skeletons: the data, the atlas and its page
    {"spine/bootscreen.json", Road::Launch, ""},
    {"spine/bootscreen.atlas", Road::Launch, ""},
    {"spine/bootscreen.png", Road::Launch, ""},
    {"spine/00-screen.json", Road::Launch, ""},
    {"spine/00-screen.atlas", Road::Launch, ""},
    {"spine/00-screen.png", Road::Launch, ""},
    {"spine/tiger.json", Road::Launch, ""},
    {"spine/tiger.atlas", Road::Launch, ""},
    {"spine/tiger.png", Road::Launch, ""},
    {"spine/cat.json", Road::Launch, ""},
    {"spine/cat.atlas", Road::Launch, ""},
    {"spine/cat.png", Road::Launch, ""},
    {"spine/01-cat.json", Road::Day, "sc-01-cat"},
    {"spine/01-cat.atlas", Road::Day, "sc-01-cat"},
    {"spine/01-cat.png", Road::Day, "sc-01-cat"},
    {"spine/02-rabbit.json", Road::Day, "sc-02-rabbit"},
    {"spine/02-rabbit.atlas", Road::Day, "sc-02-rabbit"},
    {"spine/02-rabbit.png", Road::Day, "sc-02-rabbit"},
    {"spine/03-fox.json", Road::Day, "sc-03-fox"},
    {"spine/03-fox.atlas", Road::Day, "sc-03-fox"},
    {"spine/03-fox.png", Road::Day, "sc-03-fox"},
    {"spine/04-koala.json", Road::Day, "sc-04-koala"},
    {"spine/04-koala.atlas", Road::Day, "sc-04-koala"},
    {"spine/04-koala.png", Road::Day, "sc-04-koala"},
    {"spine/05-panda.json", Road::Day, "sc-05-panda"},
    {"spine/05-panda.atlas", Road::Day, "sc-05-panda"},
    {"spine/05-panda.png", Road::Day, "sc-05-panda"},
    {"spine/06-dog.json", Road::Day, "sc-06-dog"},
    {"spine/06-dog.atlas", Road::Day, "sc-06-dog"},
    {"spine/06-dog.png", Road::Day, "sc-06-dog"},
    {"spine/07-tiger.json", Road::Day, "sc-07-tiger"},
    {"spine/07-tiger.atlas", Road::Day, "sc-07-tiger"},
    {"spine/07-tiger.png", Road::Day, "sc-07-tiger"},
    // the themes
    {"music/monday_theme.ogg", Road::Day, "sc-01-cat"},
    {"music/thuesday_theme.ogg", Road::Day, "sc-02-rabbit"},
    {"music/wednesday_theme.ogg", Road::Day, "sc-03-fox"},
    {"music/thursday_theme.ogg", Road::Day, "sc-04-koala"},
    {"music/friday_theme.ogg", Road::Day, "sc-05-panda"},
    {"music/saturday_theme.ogg", Road::Day, "sc-06-dog"},
    {"music/sunday_theme.ogg", Road::Day, "sc-07-tiger"},
    // the effects
    {"sounds/logo.ogg", Road::Launch, ""},
    {"sounds/startgame.ogg", Road::Launch, ""},
    {"sounds/other/click.ogg", Road::DayTap, ""},
    {"sounds/fx-button.ogg", Road::Gate, ""},
    // the first line of each day, in English (the runs ask for it)
    {"sounds/en/p-1.ogg", Road::Day, "sc-01-cat"},
    {"sounds/en/vt-1.ogg", Road::Day, "sc-02-rabbit"},
    {"sounds/en/sr-1.ogg", Road::Day, "sc-03-fox"},
    {"sounds/en/ch-1.ogg", Road::Day, "sc-04-koala"},
    {"sounds/en/pt-1.ogg", Road::Day, "sc-05-panda"},
    {"sounds/en/su-1.ogg", Road::Day, "sc-06-dog"},
    {"sounds/en/vo-1.ogg", Road::Day, "sc-07-tiger"},
    // the ads and the sheet of their close button
    {"txtres/ads/ads-level-end.jpg", Road::StartAd, ""},
    {"txtres/ads/ads-level-start.jpg", Road::EndAd, ""},
    {"txtres/scenes/sc-about.plist", Road::StartAd, ""},
    {"txtres/scenes/sc-about.png", Road::StartAd, ""},
    // pictures of the scenes and the font
    {"txtres/scenes/days/bkg-wall-mon.jpg", Road::Day, "sc-01-cat"},
    {"txtres/scenes/menu/igm-home.png", Road::Day, "sc-01-cat"},
    {"txtres/scenes/selector/sel-about.png", Road::Launch, ""},
    {"txtres/scenes/captcha/captcha-panel.png", Road::Gate, ""},
    {"fonts/Andika-Bold.ttf", Road::About, ""},
};

// Every resource missing, and every one cut short.
std::vector<BrokenCase> brokenCases() {
    std::vector<BrokenCase> cases;
    for (const Broken& broken : kBroken) {
        cases.emplace_back(broken, Damage::Missing);
        cases.emplace_back(broken, Damage::Truncated);
    }
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<BrokenCase>& info) {
    std::string name = std::get<0>(info.param).file;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name + (std::get<1>(info.param) == Damage::Missing ? "_missing" : "_truncated");
}

INSTANTIATE_TEST_SUITE_P(EveryKind, BrokenResource, ::testing::ValuesIn(brokenCases()), caseName);

}  // namespace
}  // namespace tovo::scenario
