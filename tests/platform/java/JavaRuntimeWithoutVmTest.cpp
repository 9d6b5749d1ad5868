// Starting the VM when the JDK or the app's classes are missing: one log line, no VM, and the process
// goes on (a later start with what is there still works).
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/services/JavaVM.h"
#include "java/JavaRuntime.h"
#include "tests/support/TempDir.h"

namespace {

TEST(JavaRuntimeWithoutVm, MissingPiecesGiveOneLineAndNoVm) {
    const tovo::test::TempDir dir;
    const std::string notAJvm = dir.write("libjvm.so", "not a library");
    struct Case {
        const char* what;
        eng::java::VMDesc desc;
        const char* logged;
    };
    const Case cases[] = {
        {"missing class path", {.appClassPath = dir.file("none.jar")}, "no Java classes at"},
        {"missing extra class path", {.extraClassPath = {dir.file("tests.jar")}}, "no Java classes at"},
        {"missing VM library",
         {.libjvm = dir.file("lib/server/libjvm.so")},
         "cannot load the Java VM library"},
        {"broken VM library", {.libjvm = notAJvm}, "cannot load the Java VM library"},
        {"library without the invocation interface", {.libjvm = "libm.so.6"}, "has no JNI_CreateJavaVM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::LogCapture log;
        EXPECT_EQ(eng::java::startVM(c.desc), nullptr);
        EXPECT_EQ(eng::JniHelper::getJavaVM(), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(c.logged)) << log.lines()[0].message;
        EXPECT_TRUE(log.contains("running without Java"));
    }

    eng::java::VMDesc good;
    good.dataDir = dir.path().string();
    JavaVM* vm = eng::java::startVM(good);
    ASSERT_NE(vm, nullptr);
    EXPECT_EQ(eng::JniHelper::getJavaVM(), vm);
}

}  // namespace
