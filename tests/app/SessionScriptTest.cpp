/*
 * Feeds the session script parser and the command line parser good and bad input and checks what
 * they answer. Both return a result that tests false on refusal and take an error string from the
 * caller, so the good cases assert the result before reading it. The tests work in memory and
 * start no game.
 */
#include <gtest/gtest.h>

#include "HostOptions.h"
#include "SessionScript.h"

namespace {

using eng::host::ScriptCommand;

// Time 4 stands before 2.5 in the text, so finding the tap at index 0 proves the sorting. Comment
// and blank lines yield nothing, which leaves six commands from eight lines.
TEST(SessionScript, ParsesCommandsInTimeOrder) {
    std::string error;
    const auto commands = eng::host::parseSessionScript(
        "# a session\n"
        "at 4 key back\n"
        "at 2.5 tap 320 568   # the play button\n"
        "\n"
        "at 6 background\nat 8 foreground\nat 9 screenshot sel-1\nat 12 quit\n",
        error);
    ASSERT_TRUE(commands) << error;
    ASSERT_EQ(commands->size(), 6u);
    EXPECT_EQ((*commands)[0].kind, ScriptCommand::Kind::Tap);
    EXPECT_EQ((*commands)[0].at, 2.5);
    EXPECT_EQ((*commands)[0].y, 568.f);
    EXPECT_EQ((*commands)[1].kind, ScriptCommand::Kind::Key);
    EXPECT_EQ((*commands)[4].argument, "sel-1");
    EXPECT_EQ((*commands)[5].kind, ScriptCommand::Kind::Quit);
}

TEST(SessionScript, RejectsBadLinesWithTheirNumber) {
    const char* bad[] = {
        "at x tap 1 2", "at 1 tap 1", "at 1 key home", "at -1 quit", "at 1 jump", "at 1 quit now",
        "at 1 screenshot ../../etc/x", "at 1 screenshot a/b", "tap 1 2",
    };
    for (const char* line : bad) {
        std::string error;
        EXPECT_FALSE(eng::host::parseSessionScript(std::string("at 0 quit\n") + line, error)) << line;
        EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
    }
}

TEST(HostOptions, ParsesAndRejects) {
    const char* good[] = {"tovosport", "--headless", "--seconds", "12.5", "--size", "1080x1920", "--out", "o"};
    std::string error;
    // The 8 is the number of entries in `good` and must follow it. The cast is needed because the
    // parser takes arguments in the form main() receives them.
    const auto o = eng::host::parseHostOptions(8, const_cast<char**>(good), error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->display, eng::host::HostOptions::Display::Headless);
    EXPECT_EQ(o->seconds, 12.5);
    EXPECT_EQ(o->width, 1080);
    EXPECT_EQ(o->outDir, "o");
    // One case each for a negative duration, a 10x10 size, an option without its value and an
    // unknown option.
    for (std::vector<const char*> bad : std::vector<std::vector<const char*>>{
             {"t", "--seconds", "-1"}, {"t", "--size", "10x10"}, {"t", "--out"}, {"t", "--bogus"}}) {
        EXPECT_FALSE(eng::host::parseHostOptions(static_cast<int>(bad.size()), const_cast<char**>(bad.data()), error));
    }
}

}  // namespace
