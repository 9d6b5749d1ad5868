// reminders-launch: the launch's reminder scheduling (one cancel and up to seven pushes through the
// real VM and the app's Java part) as a fraction of the 30-fps frame budget. The VM is started
// before the timing; the pending-reminders file is written on the Java part's own thread.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/LocaManager.h"
#include "engine/base/Log.h"
#include "engine/core/Ref.h"
#include "engine/services/FileUtils.h"
#include "helpers/platform/android/jni/JavaCallManager.h"
#include "helpers/platform/android/jni/NotificationHelper.h"
#include "java/JavaRuntime.h"
#include "support/Figure.h"

namespace {

// One launch's scheduling with its verbose log lines, and the end of its frame.
void scheduleOnce(eng::LogCapture& log) {
    ScheduleWeeklyReminders();
    eng::AutoreleasePool::getInstance().clear();
    log.clear();
}

}  // namespace

int main() {
    char pattern[] = "/tmp/tovo-bench-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    eng::FileUtils::getInstance()->setWritablePath(dir.string());
    LocaManager::getInstance()->setLangCode("en", "");
    eng::java::VMDesc desc;
    desc.dataDir = dir.string();
    if (eng::java::startVM(desc) == nullptr) return 1;
    auto* manager = new JavaCallManager();
    manager->m_verbose = true;  // as at launch

    eng::LogCapture log;  // the lines are made as at launch, but not printed
    const double first = tovo::bench::medianSeconds(1, [&] { scheduleOnce(log); });
    for (int i = 0; i < 20; ++i) scheduleOnce(log);
    const double warm = tovo::bench::medianSeconds(200, [&] { scheduleOnce(log); });

    tovo::bench::printFigure("reminders-launch", warm / tovo::bench::kFrameBudget, "of frame budget", "<=", 0.1);
    tovo::bench::printFigure("reminders-launch-first", first / tovo::bench::kFrameBudget, "of frame budget", "none",
                             0);
    eng::java::stopVM();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
