// A launch's reminder scheduling as its own process, so a test can run it at a chosen local time
// (TZ and libfaketime from outside):  reminders-launch-helper DATA_DIR TRACE_FILE
// Starts the VM, schedules the week in English and stops the VM as the host does at exit (which
// writes the pending-reminders file), then exits 0.
#include <cstdio>

#include "Classes/LocaManager.h"
#include "engine/base/Trace.h"
#include "engine/core/Ref.h"
#include "engine/services/FileUtils.h"
#include "helpers/platform/android/jni/JavaCallManager.h"
#include "helpers/platform/android/jni/NotificationHelper.h"
#include "java/JavaRuntime.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA_DIR TRACE_FILE\n", argv[0]);
        return 2;
    }
    eng::FileUtils::getInstance()->setWritablePath(argv[1]);
    if (!eng::trace::openFile(argv[2])) return 3;
    LocaManager::getInstance()->setLangCode("en", "");

    eng::java::VMDesc desc;
    desc.dataDir = argv[1];
    if (eng::java::startVM(desc) == nullptr) return 4;
    auto* manager = new JavaCallManager();
    manager->m_verbose = true;
    ScheduleWeeklyReminders();
    eng::AutoreleasePool::getInstance().clear();
    eng::trace::closeFile();
    eng::java::stopVM();
    return 0;
}
