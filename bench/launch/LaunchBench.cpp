// launch: from the process start to the first presented frame of the boot screen, headless, as a ratio
// to a floor program in the same run: SDL and GL set up, a JVM created on a second thread meanwhile, one
// textured frame presented. Each measurement is a fresh process (this program in --game or --floor
// mode), timed by the parent from the spawn to the child's "ready" line; the child's tear-down is not
// counted. The figure is the ratio of the medians.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Classes/GameApp.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "host/DesktopHost.h"
#include "java/JavaRuntime.h"
#include "support/BareGL.h"
#include "support/Figure.h"

extern char** environ;

namespace {

constexpr int kRuns = 9;

void ready() {
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
}

// The game as the host runs it headless, with the boot screen's first frame drawn and finished.
int runGame(const char* self) {
    char pattern[] = "/tmp/tovo-bench-launch-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    const std::string data = dir + "/data", out = dir + "/out", pack = TOVO_PACK_DIR;
    std::vector<std::string> args = {self, "--headless", "--resources", pack,        "--data-dir",
                                     data, "--out",      out,           "--seconds", "1"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    eng::host::HostedApp hosted;
    hosted.makeApp = [] { return std::make_unique<GameApp>(); };
    hosted.afterFirstFrame = [] {
        glFinish();
        ready();
        eng::Director::getInstance()->end();
    };
    // The child's own output would mix with the "ready" line.
    std::freopen("/dev/null", "w", stderr);
    const int status = eng::host::runDesktop(static_cast<int>(argv.size()), argv.data(), hosted);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return status;
}

// The least a launch must do: a headless GL view and a JVM side by side, one textured frame presented.
int runFloor() {
    char pattern[] = "/tmp/tovo-bench-launch-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    std::freopen("/dev/null", "w", stderr);
    std::thread vm([&dir] {
        eng::java::VMDesc desc;
        desc.dataDir = dir;
        if (JavaVM* jvm = eng::java::startVM(desc)) jvm->DetachCurrentThread();
    });
    if (!tovo::bench::openHeadlessBenchView("launch")) return 1;
    const GLuint program = tovo::bench::createBareTexturedProgram();
    std::vector<uint32_t> pixels(256 * 256, 0xff3080f0u);
    GLuint texture = 0, buffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const float quad[] = {0, 0, 0, 1, 640, 0, 1, 1, 0, 1136, 0, 0, 640, 1136, 1, 0};
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    tovo::bench::bindBareQuads(program, buffer, texture);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    eng::Director::getInstance()->getOpenGLView()->swapBuffers();
    glFinish();
    vm.join();
    ready();
    eng::Director::getInstance()->setOpenGLView(nullptr);
    eng::java::stopVM();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}

// Seconds from spawning `self mode` to its "ready" line; negative on failure.
double timeChild(const char* self, const char* mode) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string program = self, flag = mode;
    char* argv[] = {program.data(), flag.data(), nullptr};
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    double seconds = -1;
    char line[64] = {};
    if (rc == 0 && ::read(fds[0], line, sizeof line - 1) > 0 && std::strncmp(line, "ready", 5) == 0)
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::close(fds[0]);
    int status = 0;
    if (rc == 0) ::waitpid(pid, &status, 0);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("TOVO_HEADLESS", "1", 1);
    ::setenv("TOVO_AUDIO", "null", 0);
    ::setenv("LP_NUM_THREADS", "2", 0);
    if (argc > 1 && std::strcmp(argv[1], "--game") == 0) return runGame(argv[0]);
    if (argc > 1 && std::strcmp(argv[1], "--floor") == 0) return runFloor();

    if (!std::filesystem::exists(std::string(TOVO_PACK_DIR) + "/res/sc-bootscreen.csb")) {
        std::fprintf(stderr, "launch: the resource pack is not built (%s)\n", TOVO_PACK_DIR);
        return 1;
    }
    std::vector<double> game, floor;
    for (int i = 0; i < kRuns; ++i) {
        game.push_back(timeChild(argv[0], "--game"));
        floor.push_back(timeChild(argv[0], "--floor"));
        if (game.back() < 0 || floor.back() < 0) {
            std::fprintf(stderr, "launch: a child run failed\n");
            return 1;
        }
    }
    const double g = tovo::bench::medianOf(game), f = tovo::bench::medianOf(floor);
    std::printf("launch: game %.0f ms, floor %.0f ms (medians of %d fresh processes)\n", g * 1e3, f * 1e3,
                kRuns);
    tovo::bench::printFigure("launch", g / f, "x the floor", "<=", 1.25);
    return 0;
}
