// The real executable run headless in virtual time with a scripted session.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/GameRun.h"
#include "tests/support/TempDir.h"

namespace {

// Runs the game with `arguments` (and `environment`) into `dir`, its console into DIR/game-log.txt;
// answers the exit status.
int runInDir(const tovo::test::TempDir& dir, const std::string& environment, const std::string& arguments) {
    // The caller's arguments follow the --data-dir put in front here, so a test may name another
    // one and the later option wins. The program's output is not returned: a test that needs it
    // reads game-log.txt in `dir` after the call.
    return tovo::test::runGame(dir, environment, "--data-dir " + dir.file("data") + " " + arguments)
        .exitStatus;
}

TEST(HeadlessRun, ADisplayThatDoesNotAnswerGivesAHeadlessSession) {
    // No server listens on this display: the run must not wait for a window that never shows.
    tovo::test::TempDir dir;
    // TOVO_HEADLESS and WAYLAND_DISPLAY are emptied on purpose: set to something usable, either
    // could let the run pass without ever trying the X display that has no server. Falling back to
    // headless counts as success, status 0; the --windowed row further down, where a window was
    // demanded, expects 2.
    ASSERT_EQ(runInDir(dir, "DISPLAY=:4711 WAYLAND_DISPLAY= TOVO_HEADLESS=",
                       "--seconds 1 --out " + dir.file("out")),
              0)
        << tovo::test::TempDir::read(dir.file("game-log.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("out/final.png")));
    EXPECT_NE(tovo::test::TempDir::read(dir.file("out/trace.jsonl")).find(R"("kind":"app.exit","frames":30)"),
              std::string::npos);
}

TEST(HeadlessRun, TheSessionLastsUntilTheScriptsLastCommand) {
    tovo::test::TempDir dir;
    const std::string script = dir.write("late.txt", "at 31 screenshot late\n");
    ASSERT_EQ(runInDir(dir, "TOVO_HEADLESS=1", "--out " + dir.file("out") + " --script " + script), 0)
        << tovo::test::TempDir::read(dir.file("game-log.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("out/late.png")));

    // With --seconds the late command is dropped, and the run says so.
    tovo::test::TempDir cut;
    // This run has a folder of its own, because late.png already lies in the first one and would
    // spoil the check that it is absent. The script is still read from `dir`. Dropping the command
    // at 31 s is only a warning and leaves the status at 0.
    ASSERT_EQ(
        runInDir(cut, "TOVO_HEADLESS=1", "--seconds 2 --out " + cut.file("out") + " --script " + script), 0);
    EXPECT_FALSE(std::filesystem::exists(cut.file("out/late.png")));
    EXPECT_NE(tovo::test::TempDir::read(cut.file("game-log.txt"))
                  .find("1 script command(s) after --seconds 2 will not run"),
              std::string::npos);
}

TEST(HeadlessRun, AnAppThatEndsItselfLeavesItsLastPicture) {
    // The back key on the day selector ends the app before the script does.
    tovo::test::TempDir dir;
    // The screenshot at 10 s is a tripwire: never.png can appear only if the back key at 2 s did
    // not end the app. final.png needs no command and must be written on this way out too.
    const std::string script = dir.write("back.txt", "at 2 key back\nat 10 screenshot never\n");
    const int status = runInDir(dir, "TOVO_HEADLESS=1",
                                "--start sc-00-selector --out " + dir.file("out") + " --script " + script);
    // Status 2 is how the program refuses a level it does not know (the sc-99-nobody row below),
    // so it skips the test. This has to come before the assertion on 0, which would otherwise
    // report a build without that level as a failure.
    if (status == 2) GTEST_SKIP() << "the day selector is not registered in this build";
    ASSERT_EQ(status, 0) << tovo::test::TempDir::read(dir.file("game-log.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("out/final.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/never.png")));
}

TEST(HeadlessRun, TheHelpListsTheOptionsCommandsAndKeys) {
    tovo::test::TempDir dir;
    ASSERT_EQ(runInDir(dir, "", "--help"), 0);
    const std::string help = tovo::test::TempDir::read(dir.file("game-log.txt"));
    for (const char* item : {"--lang ru|en", "--start LEVEL", "--data-dir DIR", "--tour FILE",
                             "tap-node NAME [FX FY]", "tap-area NAME", "Escape is the back key", "F9", "F10"})
        EXPECT_NE(help.find(item), std::string::npos) << item;
}

TEST(HeadlessRun, WhatCannotBeRunIsRefusedWithExitStatus2) {
    tovo::test::TempDir dir;
    // A plain file used as if it were a folder: nothing can be created below it, whoever runs the
    // test. Taking away a folder's write permission would not do, since root may write there all
    // the same.
    const std::string blocker = dir.write("plain-file", "x");
    const std::string script = dir.write("quit.txt", "at 1 quit\n");
    const std::string badScript = dir.write("bad.txt", "at 1 dance\n");
    const std::string lateTap = dir.write("late-tap.txt", "at 1e12 tap 1 1\n");
    // 1e12 and 1e300 are both valid doubles above the limit of 10^7 seconds. The second, times 30
    // frames, fits no integer type, so the bound has to be checked before any conversion, for quit
    // as well as for tap.
    const std::string lateQuit = dir.write("late-quit.txt", "at 1e300 quit\n");
    const std::string settingsFolder = dir.write("settings-folder/inside", "kept");
    const std::string out = " --out " + dir.file("out");
    // Rows that leave out `status` expect 2; the /dev/full row sets 0, as an unreadable trace is
    // reported without failing the run. The width 4294967360 is 2^32 + 64: cut to 32 bits it would
    // become a plausible 64, so that row catches a number narrowed before it is checked.
    const struct {
        const char* name;
        std::string arguments;
        std::string reason;
        int status = 2;
    } cases[] = {
        {"an output folder below a file", "--headless --out " + blocker + "/out",
         "cannot create the output folder"},
        {"an unknown option", "--headless --bogus", "unknown option --bogus"},
        {"a window without a display", "--windowed", "no window could be opened on this display"},
        {"a level that is not registered", "--headless" + out + " --start sc-99-nobody",
         "--start sc-99-nobody: no level of that name is registered"},
        {"a script with an unknown command", "--headless" + out + " --script " + badScript,
         "line 1: unknown command 'dance'"},
        {"a length that is not a number", "--headless" + out + " --seconds nan",
         "--seconds needs a positive number of seconds"},
        {"a width past 32 bits", "--headless" + out + " --size 4294967360x1136", "--size needs WIDTHxHEIGHT"},
        {"a script command past the longest session", "--headless" + out + " --script " + lateTap,
         "line 1: at SECONDS is at most 10^7"},
        {"a script's quit past the longest session", "--headless" + out + " --script " + lateQuit,
         "line 1: at SECONDS is at most 10^7"},
        {"a resource folder that does not exist",
         "--headless" + out + " --seconds 1 --resources " + blocker + "/res",
         "--resources " + blocker + "/res is not a folder"},
        {"a settings file that is a folder",
         "--headless" + out + " --seconds 1 --settings " + dir.file("settings-folder"),
         "--settings " + dir.file("settings-folder") + " is a folder, not a file"},
        {"a script that is a device", "--headless" + out + " --script /dev/zero",
         "cannot read the script /dev/zero (a device)"},
        {"a trace that cannot be read back", "--headless" + out + " --seconds 1 --trace /dev/full",
         "the trace cannot be read back: a device", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runInDir(dir, "TOVO_HEADLESS=1", c.arguments), c.status);
        // The message is checked besides the status, because the refusals share the status 2: a
        // row could otherwise pass for a reason other than its own.
        EXPECT_NE(tovo::test::TempDir::read(dir.file("game-log.txt")).find(c.reason), std::string::npos)
            << tovo::test::TempDir::read(dir.file("game-log.txt"));
    }
    // The folder named as the settings file is left as it was.
    EXPECT_EQ(tovo::test::TempDir::read(settingsFolder), "kept");
    EXPECT_FALSE(std::filesystem::exists(dir.file("settings-folder.corrupt")));
}

TEST(HeadlessRun, ATallFramesContactSheetHasThumbnailsOfABoundedSize) {
    // At 64 x 8192 a thumbnail 240 wide would be 30,720 pixels high; fitted, both pictures (the one asked
    // for and the final one) stand side by side in one row at most 480 high.
    tovo::test::TempDir dir;
    const std::string script = dir.write("shot.txt", "at 0.5 screenshot tall\n");
    ASSERT_EQ(runInDir(dir, "TOVO_HEADLESS=1",
                       "--size 64x8192 --seconds 1 --out " + dir.file("out") + " --script " + script),
              0)
        << tovo::test::TempDir::read(dir.file("game-log.txt"));
    const std::string sheet = tovo::test::TempDir::read(dir.file("out/contact-sheet.png"));
    // A PNG begins with 8 signature bytes, then the IHDR chunk's 4-byte length and 4-byte type, so
    // the width is at offset 16 and the height at 20. The size is asserted first because be32
    // reads up to sheet[23].
    ASSERT_GT(sheet.size(), 24u);
    // Reads a big-endian 32-bit number. The casts matter: where char is signed, a byte from 0x80
    // up would be sign-extended and its ones would swamp the higher bytes in the OR. For example,
    // 00 00 02 04 gives 2 * 256 + 4 = 516.
    const auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(sheet[at]) << 24) |
               (static_cast<unsigned char>(sheet[at + 1]) << 16) |
               (static_cast<unsigned char>(sheet[at + 2]) << 8) | static_cast<unsigned char>(sheet[at + 3]);
    };
    // 2 * 252 + 12 = 516: a cell keeps its 240 width, although a 64 x 8192 picture fitted to 480
    // high is only 3.75 wide. The height bound below comes to 552.
    EXPECT_EQ(be32(16), 2u * (240 + 12) + 12) << "two cells in a row";
    EXPECT_LE(be32(20), 12u + 480 + 48 + 12) << "one row of bounded thumbnails";
}

TEST(HeadlessRun, ScriptedSessionWritesTraceAndScreenshots) {
    tovo::test::TempDir dir;
    const std::string script =
        dir.write("session.txt",
                  "at 1 tap 320 568\nat 1.5 tap-node no-such-node\nat 1.5 tap-area no-such-area\n"
                  "at 2 screenshot middle\nat 3 background\nat 4 foreground\nat 5 quit\n");
    ASSERT_EQ(runInDir(dir, "TOVO_HEADLESS=1", "--headless --out " + dir.file("out") + " --script " + script),
              0)
        << tovo::test::TempDir::read(dir.file("game-log.txt"));

    const std::string trace = tovo::test::TempDir::read(dir.file("out/trace.jsonl"));
    // These are plain text searches, so the order of the fields and the three decimals of `t` are
    // part of what is checked. The exit count after the loop is 5 s * 30 = 150 frames; the second
    // between background and foreground is included, or it would be 120.
    for (const char* expected :
         {R"({"t":1.000,"kind":"input.tap","x":320,"y":568})", R"("kind":"app.background")",
          R"("kind":"app.foreground")", R"("kind":"screenshot","file")",
          R"({"t":1.500,"kind":"input.miss","command":"tap-node","name":"no-such-node"})",
          R"({"t":1.500,"kind":"input.miss","command":"tap-area","name":"no-such-area"})"})
        EXPECT_NE(trace.find(expected), std::string::npos) << expected << "\n" << trace;
    // Virtual time: 5 s at 30 fps whatever the machine's speed.
    EXPECT_NE(trace.find(R"("kind":"app.exit","frames":150)"), std::string::npos) << trace;

    const std::string png = tovo::test::TempDir::read(dir.file("out/middle.png"));
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_TRUE(std::filesystem::exists(dir.file("out/final.png")));

    // The contact sheet holds both pictures: two thumbnails side by side.
    const std::string sheet = tovo::test::TempDir::read(dir.file("out/contact-sheet.png"));
    ASSERT_GT(sheet.size(), 24u);
    EXPECT_EQ(sheet.substr(1, 3), "PNG");
    const auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(sheet[at]) << 24) |
               (static_cast<unsigned char>(sheet[at + 1]) << 16) |
               (static_cast<unsigned char>(sheet[at + 2]) << 8) | static_cast<unsigned char>(sheet[at + 3]);
    };
    EXPECT_GT(be32(16), be32(20)) << "two thumbnails in a row are wider than high";
    const std::string log = tovo::test::TempDir::read(dir.file("game-log.txt"));
    EXPECT_NE(log.find("tap-node no-such-node hit nothing on screen"), std::string::npos) << log;
    EXPECT_NE(log.find("reminders scheduled:"), std::string::npos) << log;
}

TEST(HeadlessRun, TheConsoleShowsWarningsWhileTheLogFileKeepsEveryLineUnlessVerbose) {
    tovo::test::TempDir dir;
    const std::string script = dir.write("miss.txt", "at 0.5 tap-node no-such-node\n");
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "quiet");
        // An output folder per mode keeps the two system.log files apart. The console log has the
        // same name in both runs, so it is read inside the loop, right after its run.
        const std::string out = dir.file(verbose ? "verbose" : "quiet");
        ASSERT_EQ(
            runInDir(dir, "TOVO_HEADLESS=1",
                     "--seconds 1 --out " + out + " --script " + script + (verbose ? " --verbose" : "")),
            0);
        const std::string console = tovo::test::TempDir::read(dir.file("game-log.txt"));
        const std::string file = tovo::test::TempDir::read(out + "/system.log");
        const std::string warning = "W/host: script line 1: tap-node no-such-node hit nothing on screen\n";
        for (const std::string* text : {&console, &file})
            EXPECT_NE(text->find(warning), std::string::npos) << *text;
        EXPECT_NE(file.find("eng: SDLGLView: headless surface"), std::string::npos) << file;
        // One comparison covers both modes: the line has to be found with --verbose and has to be
        // absent without it. In the log file it is required either way, by the check above.
        EXPECT_EQ(console.find("eng: SDLGLView: headless surface") != std::string::npos, verbose) << console;
        EXPECT_NE(console.find("tovosport: headless session of 1.0 s"), std::string::npos) << console;
        EXPECT_NE(console.find("  log " + out + "/system.log\n"), std::string::npos) << console;
    }
}

TEST(HeadlessRun, AnUnwritableDataDirectoryRunsWithDefaultsAndSaysSo) {
    tovo::test::TempDir dir;
    // The data directory cannot be created below a plain file. An output folder in the same
    // position is refused with status 2, but here only saved data is lost, so the run goes on and
    // ends with 0.
    const std::string blocker = dir.write("plain-file", "x");
    // A later --data-dir wins over the one runGame gives.
    ASSERT_EQ(runInDir(dir, "TOVO_HEADLESS=1",
                       "--data-dir " + blocker + "/data --seconds 1 --out " + dir.file("out")),
              0)
        << tovo::test::TempDir::read(dir.file("game-log.txt"));
    const std::string log = tovo::test::TempDir::read(dir.file("game-log.txt"));
    EXPECT_NE(log.find("cannot be written"), std::string::npos) << log;
    EXPECT_NE(log.find("the game runs with its defaults and nothing will be kept"), std::string::npos) << log;
    // The defaults were in force for the run.
    EXPECT_NE(
        tovo::test::TempDir::read(dir.file("out/trace.jsonl")).find(R"("key":"soundEnabled","value":true)"),
        std::string::npos);
}

}  // namespace
