// reminders-launch: the launch's reminder scheduling (one cancel and up to seven pushes through the
// real VM and the app's Java part) as a fraction of the 30-fps frame budget.
//
// A launch schedules once per process, right after the VM has started, so the figure is the median
// of fresh processes (each starts its VM before the timing and then schedules once); the warm figure
// is a scheduling repeated inside one process. The pending-reminders file is written on the Java
// part's own thread, so the figures hold no disk waits.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Classes/LocaManager.h"
#include "engine/base/Log.h"
#include "engine/core/Ref.h"
#include "engine/services/FileUtils.h"
#include "engine/services/UserDefault.h"
#include "helpers/platform/android/jni/JavaCallManager.h"
#include "helpers/platform/android/jni/NotificationHelper.h"
#include "java/JavaRuntime.h"
#include "support/Figure.h"

extern char** environ;

namespace {

constexpr int kLaunches = 15;

// One launch's scheduling with its verbose log lines (made, not printed), and the end of its frame.
double scheduleOnce(eng::LogCapture& log) {
    const auto start = std::chrono::steady_clock::now();
    ScheduleWeeklyReminders();
    eng::AutoreleasePool::getInstance().clear();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    log.clear();
    return seconds;
}

// Starts the VM and the bridge in a fresh data directory, as the launch does before scheduling.
std::filesystem::path setUp() {
    char pattern[] = "/tmp/tovo-bench-XXXXXX";
    const std::filesystem::path dir = ::mkdtemp(pattern);
    eng::FileUtils::getInstance()->setWritablePath(dir.string());
    LocaManager::getInstance()->setLangCode("en", "");
    eng::java::VMDesc desc;
    desc.dataDir = dir.string();
    if (eng::java::startVM(desc) == nullptr) std::exit(1);
    auto* manager = new JavaCallManager();
    manager->m_verbose = true;
    return dir;
}

void tearDown(const std::filesystem::path& dir) {
    eng::java::stopVM();
    // The store lives in `dir`: write it now, not at exit after the folder is gone.
    eng::UserDefault::getInstance()->flush();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// Runs this program as one launch and reads the seconds it printed; negative on failure.
double launchInChild(const char* self) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::string program = self, mode = "--one-launch";
    char* argv[] = {program.data(), mode.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    if (rc != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::atof(out.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--one-launch") == 0) {
        const auto dir = setUp();
        eng::LogCapture log;
        std::printf("%.9f\n", scheduleOnce(log));
        tearDown(dir);
        return 0;
    }

    std::vector<double> launches;
    for (int i = 0; i < kLaunches; ++i) {
        const double seconds = launchInChild("/proc/self/exe");
        if (seconds < 0) return 1;
        launches.push_back(seconds);
    }

    const auto dir = setUp();
    eng::LogCapture log;
    for (int i = 0; i < 20; ++i) scheduleOnce(log);
    std::vector<double> warm;
    for (int i = 0; i < 200; ++i) warm.push_back(scheduleOnce(log));
    tearDown(dir);

    const double budget = tovo::bench::kFrameBudget;
    tovo::bench::printFigure("reminders-launch", tovo::bench::medianOf(launches) / budget, "of frame budget",
                             "<=", 0.1);
    tovo::bench::printFigure("reminders-launch-warm", tovo::bench::medianOf(warm) / budget, "of frame budget",
                             "none", 0);
    return 0;
}
