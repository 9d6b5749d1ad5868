// The real executable over the generated resource pack, headless in virtual time: the sound switch kept
// from one run of the game to the next, and the gate, the About scene and the way back, read from the trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

using Strings = std::vector<std::string>;

class MenusRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::string(TOVO_PACK_DIR) + "/res/spine/00-screen.json"))
            GTEST_SKIP() << "no resource pack at " << TOVO_PACK_DIR;
    }

    // One headless run of the game on the day selector with `script`, keeping its user data in this test's
    // folder; answers the trace.
    std::string run(const std::string& name, const std::string& script) {
        const std::string scriptFile = m_dir.write(name + ".txt", script);
        const std::string out = m_dir.file(name);
        const std::string command = "LP_NUM_THREADS=2 TOVO_URL_OPENER=none LSAN_OPTIONS=suppressions=" +
                                    std::string(TOVO_LSAN_SUPPRESSIONS) + ":print_suppressions=0 " +
                                    TOVO_GAME_EXE + " --headless --lang en --resources " + TOVO_PACK_DIR +
                                    " --data-dir " + m_dir.file("data") + " --start sc-00-selector --out " +
                                    out + " --script " + scriptFile + " > " + m_dir.file(name + ".log") +
                                    " 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << tovo::test::TempDir::read(m_dir.file(name + ".log"));
        return tovo::test::TempDir::read(out + "/trace.jsonl");
    }

    // The trace lines of `kind` that contain `text`.
    static Strings lines(const std::string& trace, const std::string& kind, const std::string& text = "") {
        Strings found;
        size_t begin = 0;
        while (begin < trace.size()) {
            size_t end = trace.find('\n', begin);
            if (end == std::string::npos) end = trace.size();
            const std::string line = trace.substr(begin, end - begin);
            if (line.find("\"kind\":\"" + kind + "\"") != std::string::npos &&
                line.find(text) != std::string::npos)
                found.push_back(line);
            begin = end + 1;
        }
        return found;
    }

    tovo::test::TempDir m_dir;
};

TEST_F(MenusRun, TheSoundSwitchIsKeptFromOneRunToTheNext) {
    const std::string first = run("first", "at 1 tap-node sc-001-sound-off\nat 1.5 quit\n");
    EXPECT_EQ(lines(first, "settings.write", R"("key":"SOUND_ENABLED","value":false)").size(), 1u) << first;
    EXPECT_EQ(lines(first, "sound.play", "other/click").size(), 0u) << "switching off makes no click";

    // The next run starts silent: no start jingle; the button shown switches sound back on, with a click.
    const std::string second = run("second", "at 1 tap-node sc-001-sound-on\nat 1.5 quit\n");
    EXPECT_EQ(lines(second, "sound.play", "startgame").size(), 0u) << second;
    EXPECT_EQ(lines(second, "settings.write", R"("key":"SOUND_ENABLED","value":true)").size(), 1u) << second;
    EXPECT_EQ(lines(second, "sound.play", "other/click").size(), 1u) << second;
}

TEST_F(MenusRun, OnlyARightAnswerOpensAboutAndTheBackKeyReturns) {
    const std::string trace = run("gate",
                                  "at 1 tap-node sc-001-about\n"
                                  "at 1.6 tap-node answer-btn-* tag 0\n"
                                  "at 2 tap-node sc-001-about\n"
                                  "at 2.6 tap-node answer-btn-* tag 1\n"
                                  "at 3.5 tap-node rate-btn\n"
                                  "at 3.7 tap-node rate-btn\n"
                                  "at 4 key back\n"
                                  "at 5 quit\n");
    Strings levels;
    for (const std::string& line : lines(trace, "level.change")) {
        if (line.find("sc-bootscreen") == std::string::npos)
            levels.push_back(line.substr(line.find("\"name\"")));
    }
    EXPECT_EQ(levels, (Strings{R"("name":"sc-00-selector"})", R"("name":"sc-about"})",
                               R"("name":"sc-00-selector"})"}));
    EXPECT_EQ(lines(trace, "sound.play", "fx-button").size(), 2u) << "both answers give the press feedback";
    EXPECT_EQ(lines(trace, "url.open").size(), 1u) << "the rate button works once per visit";
    EXPECT_TRUE(lines(trace, "input.miss").empty()) << trace;
}

}  // namespace
