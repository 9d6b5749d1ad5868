// CPU time the idle worker thread spends polling its empty queue, per second of wall time.
#include <pthread.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "helpers/DataProvider/CThread.h"
#include "support/Figure.h"

namespace {

double threadCpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int main() {
    CThread worker;
    if (!worker.Start()) {
        return 1;
    }
    clockid_t clock{};
    if (pthread_getcpuclockid(worker.m_handle, &clock) != 0) {
        std::fprintf(stderr, "no CPU clock for the worker thread\n");
        return 1;
    }
    // Let it settle, then measure a few seconds of idling.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double cpuStart = threadCpuSeconds(clock);
    const auto wallStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double cpu = threadCpuSeconds(clock) - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    worker.Stop();
    tovo::bench::printFigure("worker-idle-cpu", cpu / wall, "CPU s per s", "none", 0);
    return 0;
}
