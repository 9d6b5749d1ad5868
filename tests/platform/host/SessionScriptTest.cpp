/*
 * Feeds text to the host program's two parsers, one for timed session scripts and one for
 * command-line options, and checks what comes back. Both return a result that tests as true when
 * it holds a value and otherwise carries an error text, so accepted input is asserted on before
 * its fields are read. Refused input must also say where the trouble is: script errors start with
 * the line number, option errors contain the option.
 */
#include <gtest/gtest.h>

#include <optional>

#include "host/HostOptions.h"
#include "host/SessionScript.h"

namespace {

using eng::host::ScriptCommand;

// The key command at 4 is written before the tap at 2.5, yet the tap must come out first: the
// result is ordered by time, not by position in the text. Comments and blank lines yield no
// command, which leaves seven.
TEST(SessionScript, ParsesCommandsInTimeOrder) {
    const auto commands = eng::host::parseSessionScript(
        "# a session\n"
        "at 4 key back\n"
        "at 2.5 tap 320 568   # the play button\n"
        "\n"
        "at 6 background\nat 8 foreground\nat 9 screenshot sel-1\nat 10 boxes\nat 12 quit\n");
    ASSERT_TRUE(commands) << commands.error();
    ASSERT_EQ(commands->size(), 7u);
    EXPECT_EQ((*commands)[0].kind, ScriptCommand::Kind::Tap);
    EXPECT_EQ((*commands)[0].at, 2.5);
    EXPECT_EQ((*commands)[0].y, 568.f);
    EXPECT_EQ((*commands)[1].kind, ScriptCommand::Kind::Key);
    EXPECT_EQ((*commands)[4].argument, "sel-1");
    EXPECT_EQ((*commands)[5].kind, ScriptCommand::Kind::Boxes);
    EXPECT_EQ((*commands)[6].kind, ScriptCommand::Kind::Quit);
}

TEST(SessionScript, NamedTargetsTakeFractionsAndATag) {
    const struct {
        const char* line;
        ScriptCommand::Kind kind;
        const char* name;
        float fx, fy;
        // Empty means that the line gave no tag, which must stay distinct from every number, since
        // negative tags such as -2 are accepted.
        std::optional<int> tag;
    } cases[] = {
        {"at 1 tap-node sc-igm-play-btn", ScriptCommand::Kind::TapNode, "sc-igm-play-btn", 0.5f, 0.5f, {}},
        {"at 1 tap-node bkg 0.05 0.05", ScriptCommand::Kind::TapNode, "bkg", 0.05f, 0.05f, {}},
        {"at 1 tap-node answer-btn-* tag 1", ScriptCommand::Kind::TapNode, "answer-btn-*", 0.5f, 0.5f, 1},
        {"at 1 tap-node b.png 1 0 tag -2", ScriptCommand::Kind::TapNode, "b.png", 1.f, 0.f, -2},
        {"at 1 tap-area select-bb-3", ScriptCommand::Kind::TapArea, "select-bb-3", 0.f, 0.f, {}},
    };
    for (const auto& c : cases) {
        const auto commands = eng::host::parseSessionScript(c.line);
        ASSERT_TRUE(commands) << c.line << ": " << commands.error();
        const ScriptCommand& command = commands->front();
        EXPECT_EQ(command.kind, c.kind) << c.line;
        EXPECT_EQ(command.argument, c.name) << c.line;
        // Without fractions on the line both default to 0.5, as the first and third rows expect.
        // The zeros in the tap-area row are fillers and are not compared.
        if (c.kind == ScriptCommand::Kind::TapNode) {
            EXPECT_EQ(command.x, c.fx) << c.line;
            EXPECT_EQ(command.y, c.fy) << c.line;
        }
        EXPECT_EQ(command.tag, c.tag) << c.line;
    }
}

TEST(SessionScript, RejectsBadLinesWithTheirNumber) {
    // Near misses of accepted lines: fractions must come as a pair and lie within 0 to 1, a number
    // may not have trailing characters, and a tap-node name may end in a star but not be a star
    // alone.
    const char* bad[] = {
        "at x tap 1 2",
        "at 1 tap 1",
        "at 1 key home",
        "at -1 quit",
        "at 1 jump",
        "at 1 quit now",
        "at 1 boxes all",
        "at 1 screenshot ../../etc/x",
        "at 1 screenshot a/b",
        "tap 1 2",
        "at 1 tap-node",
        "at 1 tap-node a/b",
        "at 1 tap-node x 0.5",
        "at 1 tap-node x 2 0.5",
        "at 1 tap-node x 0.5 -0.1",
        "at 1 tap-node x 0.5x 0.5",
        "at 1 tap-node x tag",
        "at 1 tap-node x tag one",
        "at 1 tap-node x 0.5 0.5 0.5",
        "at 1 tap-node * tag 1",
        "at 1 tap-area",
        "at 1 tap-area bb-*",
        "at 1 tap-area a b",
    };
    for (const char* line : bad) {
        const auto commands = eng::host::parseSessionScript(std::string("at 0 quit\n") + line);
        EXPECT_FALSE(commands) << line;
        EXPECT_EQ(commands.error().rfind("line 2:", 0), 0u) << commands.error();
    }
}

TEST(HostOptions, ParsesAndRejects) {
    const char* good[] = {"tovosport", "--headless", "--seconds", "12.5", "--size",  "1080x1920",
                          "--out",     "o",          "--lang",    "ru",   "--start", "sc-03-fox"};
    const auto o = eng::host::parseHostOptions(12, const_cast<char**>(good));
    ASSERT_TRUE(o) << o.error();
    EXPECT_EQ(o->display, eng::host::HostOptions::Display::Headless);
    EXPECT_EQ(o->seconds, 12.5);
    EXPECT_EQ(o->width, 1080);
    EXPECT_EQ(o->outDir, "o");
    EXPECT_EQ(o->language, "ru");
    EXPECT_EQ(o->startLevel, "sc-03-fox");
    // Item 1 of each row is the option at fault, which the error check below relies on.
    for (std::vector<const char*> bad : std::vector<std::vector<const char*>>{{"t", "--seconds", "-1"},
                                                                              {"t", "--size", "10x10"},
                                                                              {"t", "--out"},
                                                                              {"t", "--bogus"},
                                                                              {"t", "--lang", "de"},
                                                                              {"t", "--lang"},
                                                                              {"t", "--start", ""},
                                                                              {"t", "--start"}}) {
        const auto refused =
            eng::host::parseHostOptions(static_cast<int>(bad.size()), const_cast<char**>(bad.data()));
        EXPECT_FALSE(refused);
        EXPECT_NE(refused.error().find(bad[1]), std::string::npos) << refused.error();  // names the option
    }
}

}  // namespace
