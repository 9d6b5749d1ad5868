// Starting and stopping the private nginx, and its certificate.
#include "tests/helpers/DataProvider/support/LocalNginx.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/helpers/DataProvider/support/Loopback.h"
#include "tests/support/Process.h"

namespace tovo::test {

namespace {

constexpr const char* kNginx = "/usr/sbin/nginx";
constexpr const char* kOpenssl = "/usr/bin/openssl";
// Each attempt picks a new port, so a server that never comes up costs at most about 5 × 10 s = 50
// s of waiting.
constexpr int kStartAttempts = 5;
constexpr auto kStartTimeout = std::chrono::seconds(10);

// Opens a throwaway connection: success means something listens on the port. Failing to get a
// socket counts as "not yet", so the start loop simply polls again.
bool acceptsConnections(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// `argv` with stdout and stderr appended to `logFile`.
tovo::test::ProcessSpec logged(std::vector<std::string> argv, const std::string& logFile) {
    return {std::move(argv), {}, logFile, {}, true};
}

}  // namespace

// Binding with port 0 lets the kernel choose a free port, and getsockname reads the choice back.
// The socket is closed again so that nginx can bind the port itself. Returns 0 on failure, which
// the constructor counts as a failed attempt.
int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return 0;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// Any failure leaves m_pid at -1, so running() stays false, with the reason in m_error.
LocalNginx::LocalNginx(std::filesystem::path dir, Scheme scheme) : m_dir(std::move(dir)), m_scheme(scheme) {
    bypassProxiesForLoopback();
    std::error_code ec;
    // This also creates m_dir itself, which the certificate and the configuration are written
    // into.
    std::filesystem::create_directories(docRoot(), ec);
    // nginx makes temp/body and its siblings itself, but not their parent.
    std::filesystem::create_directories(m_dir / "temp", ec);
    // Made once, outside the loop: the certificate names the address and not the port, so every
    // attempt can use it.
    if (m_scheme == Scheme::Https && !makeCertificate()) {
        return;
    }
    const std::string log = (m_dir / "nginx-output.log").string();
    // The port is chosen before nginx binds it, so another process may take it first: try again then.
    for (int attempt = 0; attempt < kStartAttempts && m_pid < 0; ++attempt) {
        m_port = freeLoopbackPort();
        // writeConfig() puts m_port into the listen line, so the port must be chosen first and the
        // file rewritten on each attempt.
        if (m_port == 0 || !writeConfig()) {
            m_error = "cannot prepare the configuration";
            continue;
        }
        const pid_t pid = tovo::test::spawnProcess(
            logged({kNginx, "-p", m_dir.string() + "/", "-c", (m_dir / "nginx.conf").string(), "-e",
                    (m_dir / "error.log").string()},
                   log));
        // Another port would not help here, so there is no retry.
        if (pid < 0) {
            m_error = std::string("cannot run ") + kNginx;
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
        bool exited = false;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // WNOHANG makes this a poll. When nginx has exited, the call also reaps it, and the
            // pid must not be signalled afterwards; `exited` records that.
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                exited = true;
                break;
            }
            if (acceptsConnections(m_port)) {
                // Set only once the port answers; this also ends the outer loop.
                m_pid = pid;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Still alive after the timeout: kill and reap it, so it does not linger beside the next
        // attempt.
        if (m_pid < 0 && !exited) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        // Success clears the message of an earlier failed attempt.
        m_error = m_pid > 0 ? "" : "nginx did not start (see " + log + ")";
    }
}

LocalNginx::~LocalNginx() {
    // The guard matters: kill() with pid -1 would signal every process this user may signal.
    // Waiting afterwards leaves no zombie and no nginx still using the directory.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

std::string LocalNginx::url(const std::string& file) const {
    const char* scheme = m_scheme == Scheme::Https ? "https" : "http";
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port) + "/" + file;
}

// Clients compare a numeric host with the certificate's IP entries, hence the subjectAltName.
// -nodes leaves the key unencrypted, so nginx can load it without a passphrase.
bool LocalNginx::makeCertificate() {
    const int status = tovo::test::runProcess(
        logged({kOpenssl, "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                "-keyout", (m_dir / "key.pem").string(), "-out", (m_dir / "cert.pem").string()},
               (m_dir / "openssl-output.log").string()));
    if (status != 0) {
        m_error = "openssl could not make the certificate";
        return false;
    }
    return true;
}

bool LocalNginx::writeConfig() const {
    const std::string dir = m_dir.string();
    std::ofstream conf(m_dir / "nginx.conf");
    // One process, in the foreground, as whoever runs the tests: nothing outside `dir` is touched.
    conf << "master_process off;\n"
            "daemon off;\n"
            "pid "
         << dir << "/nginx.pid;\n"
         << "error_log " << dir << "/error.log;\n"
         << "events { worker_connections 64; }\n"
            "http {\n"
            "  access_log off;\n"
            "  sendfile on;\n"
            "  default_type application/octet-stream;\n"
         << "  client_body_temp_path " << dir << "/temp/body;\n"
         << "  proxy_temp_path " << dir << "/temp/proxy;\n"
         << "  fastcgi_temp_path " << dir << "/temp/fastcgi;\n"
         << "  uwsgi_temp_path " << dir << "/temp/uwsgi;\n"
         << "  scgi_temp_path " << dir << "/temp/scgi;\n"
         << "  server {\n"
         << "    listen 127.0.0.1:" << m_port << (m_scheme == Scheme::Https ? " ssl" : "") << ";\n"
         << "    root " << docRoot().string() << ";\n";
    if (m_scheme == Scheme::Https) {
        conf << "    ssl_certificate " << dir << "/cert.pem;\n"
             << "    ssl_certificate_key " << dir << "/key.pem;\n";
    }
    conf << "  }\n"
            "}\n";
    // Flushing here brings out a failed open or write, and completes the file before nginx reads
    // it.
    return static_cast<bool>(conf.flush());
}

}  // namespace tovo::test
