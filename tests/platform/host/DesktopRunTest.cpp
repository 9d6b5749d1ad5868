// The host's run in this process over a stand-in app: a launch that fails is still taken down whole (the
// window, SDL and the VM released, the trace closed). The runs that go their course are the executable's
// (HeadlessRunTest.cpp): the director ends once per process.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/services/JavaVM.h"
#include "host/DesktopHost.h"
#include "tests/support/TempDir.h"

namespace {

class StandInApp : public eng::Application {
public:
    explicit StandInApp(bool launches) : m_launches(launches) {}
    bool applicationDidFinishLaunching() override { return m_launches; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    bool m_launches;
};

int runStandIn(const tovo::test::TempDir& dir, bool launches) {
    std::vector<std::string> args = {"tovosport", "--headless", "--seconds", "0.5", "--out", dir.file("out"),
                                     "--data-dir", dir.file("data")};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    eng::host::HostedApp hosted;
    hosted.makeApp = [launches] { return std::make_unique<StandInApp>(launches); };
    return eng::host::runDesktop(static_cast<int>(argv.size()), argv.data(), hosted);
}

TEST(DesktopRun, AFailedLaunchIsTakenDownWhole) {
    tovo::test::TempDir dir;
    EXPECT_EQ(runStandIn(dir, false), 1);
    EXPECT_EQ(eng::JniHelper::getJavaVM(), nullptr);  // the VM that started beside the window is stopped
    EXPECT_EQ(eng::Director::getInstance()->getOpenGLView(), nullptr);
    const std::string trace = tovo::test::TempDir::read(dir.file("out/trace.jsonl"));
    EXPECT_EQ(trace.find("app.exit"), std::string::npos) << trace;
}

}  // namespace
