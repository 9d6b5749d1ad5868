// The real executable run headless in virtual time with a scripted session.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/TempDir.h"

namespace {

TEST(HeadlessRun, ScriptedSessionWritesTraceAndScreenshots) {
    tovo::test::TempDir dir;
    // Each command sits on its own second, so its effect can be told apart in the trace by time.
    const std::string script = dir.write("session.txt",
                                         "at 1 tap 320 568\nat 2 screenshot middle\nat 3 background\n"
                                         "at 4 foreground\nat 5 quit\n");
    // The shell takes the leading assignments as environment for this one process. Paths are not
    // quoted, so the temporary folder's path must contain no spaces. Both output streams go to the
    // log, which serves as the failure message.
    const std::string command = std::string("LP_NUM_THREADS=2 TOVO_HEADLESS=1 LSAN_OPTIONS=suppressions=") +
                                TOVO_LSAN_SUPPRESSIONS + ":print_suppressions=0 " + TOVO_GAME_EXE +
                                " --headless --out " + dir.file("out") + " --data-dir " + dir.file("data") +
                                " --script " + script + " > " + dir.file("log.txt") + " 2>&1";
    // Zero means a normal exit with status 0. The files read below depend on a finished run, hence
    // an assertion.
    ASSERT_EQ(std::system(command.c_str()), 0) << tovo::test::TempDir::read(dir.file("log.txt"));

    const std::string trace = tovo::test::TempDir::read(dir.file("out/trace.jsonl"));
    // Each fragment is searched from the start of the trace, so presence is checked but not order.
    for (const char* expected :
         {R"({"t":1.000,"kind":"input.tap","x":320,"y":568})", R"("kind":"app.background")",
          R"("kind":"app.foreground")", R"("kind":"screenshot","file")"})
        EXPECT_NE(trace.find(expected), std::string::npos) << expected << "\n" << trace;
    // Virtual time: 5 s at 30 fps whatever the machine's speed.
    EXPECT_NE(trace.find(R"("kind":"app.exit","frames":150)"), std::string::npos) << trace;

    const std::string png = tovo::test::TempDir::read(dir.file("out/middle.png"));
    // A PNG file starts with an 8-byte signature whose second to fourth bytes spell PNG. The
    // length is asserted first because substr throws when it starts beyond the end.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The script asks for no such picture: the run writes it by itself.
    EXPECT_TRUE(std::filesystem::exists(dir.file("out/final.png")));
}

TEST(HeadlessRun, BadScriptIsRefusedWithItsReason) {
    tovo::test::TempDir dir;
    const std::string script = dir.write("bad.txt", "at 1 dance\n");
    const std::string command = std::string(TOVO_GAME_EXE) + " --headless --out " + dir.file("out") +
                                " --script " + script + " > " + dir.file("log.txt") + " 2>&1";
    // system() answers a wait status, not the exit code: a process that exits with 2 typically
    // gives 512, from which the macro takes the 2.
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 2);
    EXPECT_NE(tovo::test::TempDir::read(dir.file("log.txt")).find("line 1: unknown command 'dance'"), std::string::npos);
}

}  // namespace
