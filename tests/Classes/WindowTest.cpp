// The game in a real window, on an X server of its own (Xvfb): the window fits the display, and its own
// framebuffer shows the boot screen and then the selector.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "tests/platform/host/XServer.h"
#include "tests/support/GameRun.h"

namespace {

using tovo::test::TempDir;

TEST(Window, AWindowFitsTheDisplayAndShowsTheBootScreenThenTheSelector) {
    if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    tovo::test::XServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    TempDir dir;
    // A script in a window runs in virtual time; its screenshots read the window's own framebuffer.
    const std::string script =
        dir.write("window.txt", "at 0.05 screenshot boot\nat 4 screenshot selector\nat 4.1 quit\n");
    const auto run =
        tovo::test::runGame(dir, "TOVO_HEADLESS= WAYLAND_DISPLAY= DISPLAY=" + server.display(),
                            "--windowed --data-dir " + dir.file("data") + " --resources " +
                                tovo::test::packDir() + " --out " + dir.file("out") + " --script " + script);
    ASSERT_EQ(run.exitStatus, 0) << run.log;
    // The engine's lines are in the session's log; the summary calls the session what it was.
    const std::string log = TempDir::read(dir.file("out/system.log"));
    EXPECT_NE(log.find("SDLGLView: window"), std::string::npos) << log;
    EXPECT_NE(run.log.find("tovosport: windowed session of "), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("headless"), std::string::npos) << run.log;

    // 1136 pixels do not fit a 1024-pixel display: the window is zoomed to the display's usable height
    // less its decorations, as SDL reports it (the X server's own mode list decides the exact figure).
    const auto view = tovo::test::traceLines(dir.file("out/trace.jsonl"), "view");
    ASSERT_EQ(view.size(), 1u);
    const double zoom = std::stod(view[0].substr(view[0].find("\"zoom\":") + 7));
    const std::string fitted = "to fit the display's usable ";
    const size_t at = log.find(fitted);
    ASSERT_NE(at, std::string::npos) << log;
    const double usableHeight = std::stod(log.substr(log.find('x', at + fitted.size()) + 1));
    EXPECT_GE(usableHeight, 600.0);
    EXPECT_LE(usableHeight, 1024.0 - 48.0);
    EXPECT_NEAR(zoom, usableHeight / 1136.0, 1e-3) << view[0];
    const auto boot = tovo::test::pngSize(dir.file("out/boot.png"));
    EXPECT_EQ(boot.first, static_cast<int>(std::lround(640 * zoom)));
    EXPECT_EQ(boot.second, static_cast<int>(std::lround(1136 * zoom)));

    // The boot screen first, the selector after it, each in its own picture.
    const auto levels = tovo::test::traceLines(dir.file("out/trace.jsonl"), "level.change");
    ASSERT_GE(levels.size(), 2u);
    EXPECT_NE(levels[0].find("sc-bootscreen"), std::string::npos);
    EXPECT_NE(levels[1].find("sc-00-selector"), std::string::npos);
    EXPECT_NE(TempDir::read(dir.file("out/boot.png")), TempDir::read(dir.file("out/selector.png")));
}

}  // namespace
