// The app's Java part throwing from its start: the VM still runs, the one warning line carries the
// exception's text, and no exception is left pending. Each test needs a process of its own (one VM
// per process), as ctest runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/JavaVM.h"
#include "java/JavaRuntime.h"
#include "tests/support/TempDir.h"

namespace {

constexpr const char* kFailed = "the app's Java part failed to start: ";

// Starts the VM with the failing Java part (and VM `option`); returns the log's lines of the failure.
std::vector<std::string> startFailingPart(const std::string& option) {
    const tovo::test::TempDir dir;
    eng::java::VMDesc desc;
    desc.appClassPath = TOVO_FAILING_JAVA_PART_JAR;
    desc.dataDir = dir.path().string();
    desc.options = {"-Xcheck:jni", option};
    eng::LogCapture log;
    EXPECT_NE(eng::java::startVM(desc), nullptr);
    JNIEnv* env = eng::JniHelper::getEnv();
    EXPECT_TRUE(env != nullptr && !env->ExceptionCheck()) << "no VM, or a Java exception was left pending";
    std::vector<std::string> failures;
    for (const eng::LogLine& line : log.lines())
        if (line.message.find(kFailed) != std::string::npos) failures.push_back(line.message);
    return failures;
}

TEST(JavaPartFailedStart, TheExceptionsTextIsOnTheOneLine) {
    if (eng::JniHelper::getJavaVM() != nullptr) GTEST_SKIP() << "needs a process of its own";
    const auto failures = startFailingPart("-Dtovo.test.undescribable=false");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find(std::string(kFailed) +
                               "java.lang.IllegalStateException: no reminders today second line"),
              std::string::npos)
        << failures[0];
}

TEST(JavaPartFailedStart, AnExceptionWhoseTextThrowsStillGivesOneLine) {
    if (eng::JniHelper::getJavaVM() != nullptr) GTEST_SKIP() << "needs a process of its own";
    const auto failures = startFailingPart("-Dtovo.test.undescribable=true");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find(std::string(kFailed) + "(its text could not be read)"), std::string::npos)
        << failures[0];
}

TEST(JavaPartFailedStart, AClassWhoseSetUpThrowsIsAFailureNotAMissingPart) {
    if (eng::JniHelper::getJavaVM() != nullptr) GTEST_SKIP() << "needs a process of its own";
    eng::LogCapture log;
    const auto failures = startFailingPart("-Dtovo.test.brokensetup=true");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("ExceptionInInitializerError"), std::string::npos) << failures[0];
    EXPECT_FALSE(log.contains("on the class path"));
}

}  // namespace
