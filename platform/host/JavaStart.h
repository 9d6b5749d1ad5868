// Starts the Java VM on a thread of its own, so that it comes up while the window is being made.
#pragma once

#include <string>
#include <thread>

namespace eng::host {

class JavaStart {
public:
    // Begins starting the VM with the user's data directory `dataDir`.
    explicit JavaStart(std::string dataDir);
    // Waits for the start (see wait).
    ~JavaStart();
    JavaStart(const JavaStart&) = delete;
    JavaStart& operator=(const JavaStart&) = delete;

    // Returns once the VM runs or has failed to start; the starting thread has then left the VM, so the
    // main thread attaches on its first Java call. Main thread; later calls return at once.
    void wait();

private:
    std::thread m_thread;
};

}  // namespace eng::host
