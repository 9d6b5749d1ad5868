// An X server of the test's own (Xvfb) on a free display, for tests of real windows.
#pragma once

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "tests/support/Process.h"

namespace tovo::test {

// An X server on a free display, 1280 by 1024 pixels; ready once it has written its display number and
// answers on its socket (a client connecting at once after the number has been refused: SDL then falls
// back to its offscreen driver).
class XServer {
public:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        // The server inherits the pipe and writes its display number into it.
        m_pid = spawnProcess({{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp"}});
        close(fds[1]);
        // The whole line, up to its newline: the server may write the number and the newline apart, and
        // a read end closed in between kills it (it cannot write the rest).
        std::string number;
        char ch = 0;
        while (m_pid > 0 && number.size() < 16) {
            const ssize_t n = read(fds[0], &ch, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || ch == '\n') break;
            number += ch;
        }
        close(fds[0]);
        if (!number.empty() && answers(number)) {
            // Appended, not concatenated: GCC 12 warns falsely about a temporary's overlap at -O3.
            m_display.assign(1, ':');
            m_display.append(number);
        }
    }
    ~XServer() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    const std::string& display() const { return m_display; }

private:
    // Waits (up to 10 s) until the server's socket takes a connection.
    static bool answers(const std::string& number) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = "/tmp/.X11-unix/X" + number;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        for (int attempt = 0; attempt < 500; ++attempt) {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            const bool connected =
                fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
            if (fd >= 0) close(fd);
            if (connected) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    pid_t m_pid = -1;
    std::string m_display;
};

}  // namespace tovo::test
