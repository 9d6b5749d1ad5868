// The launch sequence seen from outside: the settings file, the design area and the order of effects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/GameRun.h"

namespace {

using tovo::test::TempDir;

// The path mirrors the environment the first test builds: XDG_DATA_HOME is the xdg folder inside
// the temporary directory, so reads and edits here reach the file that the game itself writes.
std::string settingsFile(const TempDir& dir) {
    return dir.file("xdg/tovosport/UserDefault.json");
}

// Changes the first occurrence of the text and rewrites the whole file. The assertion needs a void
// function and leaves just this helper, so after a missing text the file stays as it was while the
// calling test goes on.
void replaceInFile(const std::string& file, const std::string& from, const std::string& to) {
    std::string text = TempDir::read(file);
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in " << text;
    text.replace(at, from.size(), to);
    // The stream is a temporary that closes at the end of this statement, so the new text is on
    // disk before the next run of the game starts.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

TEST(Launch, TheFirstRunWritesTheDefaultsAndASecondRunKeepsWhatTheUserSet) {
    // No --data-dir: the settings live in the XDG data directory.
    TempDir dir;
    // Both runs get the same environment, which is how the second one finds the settings left by
    // the first. Only their output folders differ, so out2 holds the trace of the second run
    // alone.
    const std::string env = "TOVO_HEADLESS=1 TOVO_DATA_DIR= XDG_DATA_HOME=" + dir.file("xdg");
    auto first = tovo::test::runGame(dir, env, "--seconds 1 --out " + dir.file("out1"));
    ASSERT_EQ(first.exitStatus, 0) << first.log;
    const std::string written = TempDir::read(settingsFile(dir));
    // The expected texts are compared character by character with the stored JSON, without spaces,
    // so a change in how the settings are laid out fails here even when the values are right.
    for (const char* expected : {R"("soundEnabled":{"bool":true})", R"("musicEnabled":{"bool":true})",
                                 R"("vibroEnabled":{"bool":true})", R"("isDefaultsSet":{"bool":true})"})
        EXPECT_NE(written.find(expected), std::string::npos) << expected << "\n" << written;

    // The user turns the sound off; the next launch leaves that alone and writes no defaults.
    replaceInFile(settingsFile(dir), R"("soundEnabled":{"bool":true})", R"("soundEnabled":{"bool":false})");
    auto second = tovo::test::runGame(dir, env, "--seconds 1 --out " + dir.file("out2"));
    ASSERT_EQ(second.exitStatus, 0) << second.log;
    EXPECT_NE(TempDir::read(settingsFile(dir)).find(R"("soundEnabled":{"bool":false})"), std::string::npos);
    // Settings writes as such are allowed in the second run; only these keys are not. The quotes
    // around the key make it match as a whole JSON string and not as part of a longer name.
    for (const std::string& line : tovo::test::traceLines(dir.file("out2/trace.jsonl"), "settings.write")) {
        for (const char* key :
             {"soundEnabled", "musicEnabled", "vibroEnabled", "isDefaultsSet", "configVersion"})
            EXPECT_EQ(line.find(std::string("\"") + key + "\""), std::string::npos) << line;
    }
}

// The design height is 640 * height / width, rounded up: 1080x1920 gives 1137.78 and so 1138,
// 1536x2048 gives 853.33 and so 854. The last case is the one that tells rounding up from rounding
// to the nearest.
TEST(Launch, TheDesignAreaIs640WideAndFollowsTheFramesAspect) {
    const struct {
        const char* size;
        const char* frameLog;
        const char* view;
    } cases[] = {
        {"640x1136", "Device frame size (640, 1136)", R"("design_w":640,"design_h":1136)"},
        {"1080x1920", "Device frame size (1080, 1920)", R"("design_w":640,"design_h":1138)"},
        {"1536x2048", "Device frame size (1536, 2048)", R"("design_w":640,"design_h":854)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        TempDir dir;
        auto run = tovo::test::runGame(dir, "TOVO_HEADLESS=1",
                                       "--data-dir " + dir.file("data") + " --seconds 0.1 --size " + c.size +
                                           " --out " + dir.file("out"));
        ASSERT_EQ(run.exitStatus, 0) << run.log;
        const std::string log = TempDir::read(dir.file("out/system.log"));
        EXPECT_NE(log.find(c.frameLog), std::string::npos) << log;
        // The scale factor is the same for all three frames, so it must not follow the frame size.
        // The line break in the text keeps a number with further digits from matching.
        EXPECT_NE(log.find("Content scale factor: 1.9406171\n"), std::string::npos) << log;
        const auto view = tovo::test::traceLines(dir.file("out/trace.jsonl"), "view");
        ASSERT_EQ(view.size(), 1u);
        EXPECT_NE(view[0].find(c.view), std::string::npos) << view[0];
    }
}

TEST(Launch, TheLaunchStepsRunInTheirOrder) {
    TempDir dir;
    auto run = tovo::test::runGame(
        dir, "TOVO_HEADLESS=1", "--data-dir " + dir.file("data") + " --seconds 0.1 --out " + dir.file("out"));
    ASSERT_EQ(run.exitStatus, 0) << run.log;

    // The entry point's line comes first, then the singletons, the window and the two log lines.
    const char* logOrder[] = {"D/main: ", "Creating DataProvider", "Device frame size (640, 1136)",
                              "Content scale factor: 1.9406171"};
    const std::string log = TempDir::read(dir.file("out/system.log"));
    // The search for a line starts where the previous one was found, which is what turns a check
    // for presence into a check of order. Neighbouring texts begin with different letters, so one
    // position cannot satisfy two of them.
    size_t at = 0;
    for (const char* line : logOrder) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " missing or out of order\n" << log;
        at = found;
    }

    // The defaults, the analytics clients, the boot screen, then the week's reminders: cancel first.
    std::vector<std::string> effects;
    // The trace is read whole here, because the order between events of different kinds matters
    // and traceLines picks out a single kind.
    std::ifstream trace(dir.file("out/trace.jsonl"));
    for (std::string line; std::getline(trace, line);) effects.push_back(line);
    const char* traceOrder[] = {
        R"("kind":"settings.write","key":"soundEnabled","value":true)",
        R"("kind":"settings.write","key":"musicEnabled","value":true)",
        R"("kind":"settings.write","key":"vibroEnabled","value":true)",
        R"("kind":"settings.write","key":"isDefaultsSet","value":true)",
        R"("kind":"analytics.init","client":"google-analytics")",
        R"("kind":"analytics.init","client":"flurry")",
        R"("kind":"analytics.session","client":"flurry")",
        R"("kind":"level.change","name":"sc-bootscreen")",
        R"("kind":"notify.cancel","id":"ALL")",
        R"("kind":"notify.push")",
    };
    // Walks the trace once and moves to the next expected step only when the current one is seen.
    // Other events may lie between, and a line counts for one step at most. Without the cancel,
    // for example, next stays at 8 and the later pushes do not help.
    size_t next = 0;
    for (const std::string& line : effects)
        if (next < std::size(traceOrder) && line.find(traceOrder[next]) != std::string::npos) ++next;
    EXPECT_EQ(next, std::size(traceOrder))
        << "missing or out of order: " << traceOrder[std::min(next, std::size(traceOrder) - 1)];
    // The walk above needs just one push after the cancel; this asks for the number of reminders.
    EXPECT_GE(tovo::test::traceLines(dir.file("out/trace.jsonl"), "notify.push").size(), 6u);
}

TEST(Launch, TheDeviceLanguageChoosesTheVoiceFolder) {
    ASSERT_NO_FATAL_FAILURE(tovo::test::requirePack());
    const struct {
        const char* option;
        const char* voice;
    } cases[] = {{"--lang ru", "res/sounds/ru/vt-1.ogg"}, {"--lang en", "res/sounds/en/vt-1.ogg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        TempDir dir;
        // The tap starts the exercise at 1 s and the game quits at 1.5 s, so the voice file has to
        // turn up in the trace within that half second.
        const std::string script = dir.write("play.txt", "at 1 tap-node sc-igm-play-btn\nat 1.5 quit\n");
        // The environment says otherwise; the option is the device's language.
        auto run =
            tovo::test::runGame(dir, "TOVO_HEADLESS=1 LC_ALL=de_DE.UTF-8",
                                std::string(c.option) + " --data-dir " + dir.file("data") + " --resources " +
                                    tovo::test::packDir() + " --start sc-02-rabbit --out " + dir.file("out") +
                                    " --script " + script);
        ASSERT_EQ(run.exitStatus, 0) << run.log;
        EXPECT_NE(TempDir::read(dir.file("out/trace.jsonl")).find(c.voice), std::string::npos);
    }
}

}  // namespace
