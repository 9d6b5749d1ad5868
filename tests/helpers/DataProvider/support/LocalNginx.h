// A private nginx on 127.0.0.1 for download tests and benchmarks: own configuration, free port, all its
// files (configuration, logs, temporaries, certificate) in one directory, running as the current user.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tovo::test {

class LocalNginx {
public:
    enum class Scheme { Http, Https };

    // Starts nginx serving `dir`/www. With Https it serves a self-signed certificate for 127.0.0.1
    // made here with openssl (valid, but trusted by nobody). Check running() afterwards.
    explicit LocalNginx(std::filesystem::path dir, Scheme scheme = Scheme::Http);
    ~LocalNginx();
    LocalNginx(const LocalNginx&) = delete;
    LocalNginx& operator=(const LocalNginx&) = delete;

    bool running() const { return m_pid > 0; }
    // Why the server is not running (empty when it is).
    const std::string& error() const { return m_error; }
    // Files placed here are served under "/".
    std::filesystem::path docRoot() const { return m_dir / "www"; }
    // The address of `file` below the document root.
    std::string url(const std::string& file) const;
    int port() const { return m_port; }

private:
    bool writeConfig() const;
    bool makeCertificate();

    std::filesystem::path m_dir;
    Scheme m_scheme;
    int m_port = 0;
    pid_t m_pid = -1;
    std::string m_error;
};

// A TCP port on 127.0.0.1 that was free a moment ago.
int freeLoopbackPort();

}  // namespace tovo::test
