// The headless tour: what a reviewer reads without running anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/GameRun.h"

namespace {

using tovo::test::TempDir;

// Runs the game once over the tour script and checks the files it leaves behind against the script
// itself. tourStops lists the screenshot names, and that list gives both the pictures to look for
// and the size of the contact sheet. The checks on levels and taps come last, because they apply
// only when the pack is built.
std::vector<std::string> tourStops() {
    std::vector<std::string> names;
    std::ifstream tour(TOVO_TOUR_SCRIPT);
    for (std::string line; std::getline(tour, line);) {
        std::istringstream words(line);
        std::string at, time, verb, name;
        // Takes lines such as "at 4 screenshot selector", which yields "selector". A line with
        // fewer than four words, such as "at 4.1 quit", fails the extraction and is passed over.
        if (words >> at >> time >> verb >> name && at == "at" && verb == "screenshot") names.push_back(name);
    }
    return names;
}

TEST(Tour, TheHeadlessTourWritesItsOutputs) {
    ASSERT_NO_FATAL_FAILURE(tovo::test::requirePack());
    TempDir dir;
    const std::string pack = tovo::test::packDir();
    const auto run = tovo::test::runGame(
        dir, "TOVO_HEADLESS=1",
        "--resources " + pack + " --out " + dir.file("out") + " --tour " + TOVO_TOUR_SCRIPT);
    ASSERT_EQ(run.exitStatus, 0) << run.log;

    const auto stops = tourStops();
    ASSERT_GE(stops.size(), 10u);
    for (const std::string& stop : stops)
        EXPECT_GT(tovo::test::pngSize(dir.file("out/" + stop + ".png")).first, 0) << stop;
    EXPECT_EQ(TempDir::read(dir.file("out/audio.wav")).substr(0, 4), "RIFF");
    // The tour starts from a first run in a data directory of its own.
    EXPECT_TRUE(std::filesystem::exists(dir.file("out/tour-data/UserDefault.json")));

    // Four thumbnails a row, every stop and the final picture.
    const auto [width, height] = tovo::test::pngSize(dir.file("out/contact-sheet.png"));
    EXPECT_EQ(width, 4 * (240 + 12) + 12);
    const int rows = static_cast<int>((stops.size() + 1 + 3) / 4);
    EXPECT_EQ(height, rows * (426 + 48 + 12) + 12);

    for (const char* part : {"levels visited", "sounds played", "settings written", "reminders scheduled"})
        EXPECT_NE(run.log.find(part), std::string::npos) << part;
    // A quiet console: the summary names the log, which holds the engine's lines (the bridge's steps
    // among them); none of them is on the console.
    EXPECT_NE(run.log.find("  log " + dir.file("out/system.log") + "\n"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("eng: "), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("D/main: "), std::string::npos) << run.log;
    const std::string log = TempDir::read(dir.file("out/system.log"));
    for (const char* line : {"D/main: creating the application object", "eng: Device frame size (640, 1136)",
                             "eng: JNI->Java call succeded"})
        EXPECT_NE(log.find(line), std::string::npos) << line;

    // Over the real pack, the road itself, every named target found.
    std::vector<std::string> levels;
    for (const std::string& line : tovo::test::traceLines(dir.file("out/trace.jsonl"), "level.change")) {
        const size_t name = line.find("\"name\":\"") + 8;
        levels.push_back(line.substr(name, line.find('"', name) - name));
    }
    const std::vector<std::string> road = {"sc-bootscreen",  "sc-00-selector", "sc-01-cat",
                                           "sc-00-selector", "sc-about",       "sc-00-selector"};
    EXPECT_EQ(levels, road);
    EXPECT_TRUE(tovo::test::traceLines(dir.file("out/trace.jsonl"), "input.miss").empty());
    std::vector<std::string> taps;
    for (const std::string& line : tovo::test::traceLines(dir.file("out/trace.jsonl"), "analytics.event"))
        if (line.find("\"client\":\"flurry\"") != std::string::npos &&
            line.find("MENU_") != std::string::npos)
            taps.push_back(
                line.substr(line.find("MENU_"), line.find('"', line.find("MENU_")) - line.find("MENU_")));
    EXPECT_EQ(taps, (std::vector<std::string>{"MENU_PLAY_TAP", "MENU_PAUSE_TAP", "MENU_PLAY_TAP"}));
}

}  // namespace
