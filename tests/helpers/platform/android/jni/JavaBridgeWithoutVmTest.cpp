// The bridge and the reminders when Java is missing: no VM at all, then a VM without the app's Java
// part. Every call is a logged no-op and the launch's scheduling runs to its end.
#include <gtest/gtest.h>

#include "Classes/LocaManager.h"
#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/core/Boxed.h"
#include "engine/core/Ref.h"
#include "engine/services/FileUtils.h"
#include "engine/services/JavaVM.h"
#include "helpers/platform/android/jni/JavaCallManager.h"
#include "helpers/platform/android/jni/NotificationHelper.h"
#include "java/JavaRuntime.h"
#include "tests/support/TempDir.h"

namespace {

// Runs the launch's scheduling and checks that nothing reached Java and nothing stopped it.
void scheduleReachesNothing(const eng::LogCapture& log, const eng::trace::Capture& trace) {
    ScheduleWeeklyReminders();
    ASSERT_EQ(trace.ofKind("notify.cancel").size(), 1u);
    const auto pushes = trace.ofKind("notify.push");
    EXPECT_TRUE(pushes.size() == 6u || pushes.size() == 7u) << pushes.size();
    for (const std::string& line : trace.lines()) {
        if (line.find("\"sent\"") != std::string::npos || line.find("\"ok\"") != std::string::npos) {
            EXPECT_EQ(line.find("true"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(log.count("JavaCall::Run invalid class/method ID"), pushes.size() + 1);
    EXPECT_EQ(log.count("MakeJavaValue"), 0u) << "arguments converted for a call that cannot run";
    eng::AutoreleasePool::getInstance().clear();
}

class JavaBridgeWithoutVm : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::getInstance()->setWritablePath(m_dir.path().string());
        LocaManager::getInstance()->setLangCode("en", "");
        m_manager = new JavaCallManager();
        m_manager->m_verbose = true;
    }
    void TearDown() override {
        g_javaCallManager = nullptr;
        delete m_manager;
    }
    tovo::test::TempDir m_dir;
    JavaCallManager* m_manager = nullptr;
};

TEST_F(JavaBridgeWithoutVm, NoVmAtAll) {
    ASSERT_EQ(eng::JniHelper::getJavaVM(), nullptr);
    eng::LogCapture log;
    eng::trace::Capture trace;
    EXPECT_EQ(JavaCallManager::GetJavaEnv(), nullptr);
    scheduleReachesNothing(log, trace);
}

TEST_F(JavaBridgeWithoutVm, VmWithoutTheAppsJavaPart) {
    eng::java::VMDesc desc;
    desc.appClassPath = TOVO_BRIDGE_PROBE_JAR;  // some classes, but not the app's
    desc.dataDir = m_dir.path().string();
    ASSERT_NE(eng::java::startVM(desc), nullptr);
    eng::LogCapture log;
    eng::trace::Capture trace;
    scheduleReachesNothing(log, trace);
    EXPECT_EQ(log.count("Failed to find java class com/brevanta/lib/NotifyHandler"),
              trace.ofKind("notify.push").size() + 1);
    EXPECT_FALSE(JavaCallManager::GetJavaEnv()->ExceptionCheck());
}

}  // namespace
