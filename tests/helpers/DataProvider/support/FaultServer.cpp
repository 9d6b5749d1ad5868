// The fault-injecting HTTP server's accept loop and its answers.
#include "tests/helpers/DataProvider/support/FaultServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "tests/helpers/DataProvider/support/Loopback.h"

namespace tovo::test {

namespace {

// Answers HTTP requests on the loopback interface one client at a time, breaking the transfer in
// the way the path asks for. The constructor opens two pipes and a listening socket, then starts
// serve(), which accepts a client, lets answer() read the head, record it and reply, and closes
// the connection. The polls in that thread watch the stop pipe beside the socket, so the
// destructor can end them with one byte; a second pipe carries release(). The request list is
// shared between threads under the mutex.
std::string head(const std::string& status, const std::vector<std::string>& headers, size_t length) {
    std::string text = "HTTP/1.1 " + status + "\r\n";
    for (const std::string& header : headers) {
        text += header + "\r\n";
    }
    text += "Content-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";
    return text;
}

// The offset N of a "Range: bytes=N-" header, or 0.
size_t rangeStart(const std::string& request) {
    // The leading line break ties the match to the start of a header line. For "Range: bytes=50-"
    // the conversion stops at the dash and yields 50.
    const std::string field = "\r\nRange: bytes=";
    const size_t at = request.find(field);
    return at == std::string::npos ? 0 : std::strtoul(request.c_str() + at + field.size(), nullptr, 10);
}

}  // namespace

const std::string FaultServer::kErrorPage = "<html><body>no</body></html>\n";

// Each failure returns before m_listenFd is set, so running() stays false and there is no thread
// to join.
FaultServer::FaultServer(std::string body) : m_body(std::move(body)) {
    bypassProxiesForLoopback();
    if (::pipe2(m_stopPipe, O_CLOEXEC) != 0 || ::pipe2(m_releasePipe, O_CLOEXEC) != 0) {
        return;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // sin_port is still 0 here, so the kernel picks a free port; getsockname writes it back into
    // address for url() to use.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 8) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return;
    }
    m_listenFd = fd;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

FaultServer::~FaultServer() {
    if (m_thread.joinable()) {
        const char stop = 1;
        // The byte is not read back, so the pipe stays readable and ends whichever poll the thread
        // is in or reaches next.
        [[maybe_unused]] const ssize_t written = ::write(m_stopPipe[1], &stop, 1);
        m_thread.join();
    }
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
    }
    for (int fd : {m_stopPipe[0], m_stopPipe[1], m_releasePipe[0], m_releasePipe[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

std::string FaultServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// The byte stays in the pipe until a /hold answer reads it, so an early release is not lost. One
// call frees one such answer.
void FaultServer::release() {
    const char go = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_releasePipe[1], &go, 1);
}

std::vector<std::string> FaultServer::requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void FaultServer::serve() {
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) {
            return;
        }
        const int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            answer(client);
            ::close(client);
        }
    }
}

bool FaultServer::readHead(int client, std::string& text) const {
    char buffer[4096];
    while (text.find("\r\n\r\n") == std::string::npos) {
        pollfd fds[2] = {{client, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) {
            return false;
        }
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return false;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

bool FaultServer::waitForClose(int client, bool releasable) const {
    char buffer[4096];
    for (;;) {
        pollfd fds[3] = {{client, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}, {m_releasePipe[0], POLLIN, 0}};
        if (::poll(fds, releasable ? 3 : 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) {
            return false;
        }
        if (releasable && (fds[2].revents & POLLIN) != 0) {
            char go = 0;
            return ::read(m_releasePipe[0], &go, 1) == 1;
        }
        // Bytes the client sends meanwhile are read and dropped, or poll would report them again
        // at once; a result of 0 or less means it has gone.
        if ((fds[0].revents & (POLLIN | POLLHUP)) != 0 && ::recv(client, buffer, sizeof buffer, 0) <= 0) {
            return false;
        }
    }
}

void FaultServer::sendAll(int client, const std::string& bytes) const {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; the default
        // SIGPIPE would end the test process.
        const ssize_t n = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

void FaultServer::trickle(int client, const std::string& bytes, size_t piece, int intervalMs) const {
    char buffer[4096];
    for (size_t sent = 0; sent < bytes.size();) {
        // With 10 bytes and a piece of 4 the sends are 4, 4 and 2, with no pause after the last. A
        // piece of 0 would not advance, so the caller passes at least 1.
        const size_t n = std::min(piece, bytes.size() - sent);
        sendAll(client, bytes.substr(sent, n));
        sent += n;
        if (sent == bytes.size()) {
            return;
        }
        // The pause between two pieces, cut short by the client leaving or the server stopping.
        pollfd fds[2] = {{client, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        const int ready = ::poll(fds, 2, intervalMs);
        if (ready < 0 || (fds[1].revents & POLLIN) != 0) {
            return;
        }
        if ((fds[0].revents & (POLLIN | POLLHUP)) != 0 && ::recv(client, buffer, sizeof buffer, 0) <= 0) {
            return;
        }
    }
}

void FaultServer::answer(int client) {
    std::string request;
    const bool complete = readHead(client, request);
    {
        // Recorded before any reply goes out, so a test that has its answer finds the request in
        // requests(). Incomplete heads are recorded too.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
    }
    if (!complete) {
        return;  // not HTTP (a TLS greeting, say), or the client left: nothing to answer
    }
    // "GET /full HTTP/1.1" has its first space at 3, so the path starts at 4 and runs 5 characters
    // to the next space.
    const size_t pathStart = request.find(' ') + 1;
    const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
    const std::string half = m_body.substr(0, m_body.size() / 2);
    if (path == "/drop" || path == "/hold") {
        // The cap keeps substr from throwing when the offset lies past the body. For 100 bytes and
        // an offset of 50 the answer is 206 with Content-Range 50-99/100 and Content-Length 50,
        // then 25 bytes, leaving the client 25 short.
        const size_t from = std::min(rangeStart(request), m_body.size());
        const std::string rest = m_body.substr(from);
        const std::string status = from == 0 ? "200 OK" : "206 Partial Content";
        std::vector<std::string> headers;
        if (from != 0) {
            headers.push_back("Content-Range: bytes " + std::to_string(from) + "-" +
                              std::to_string(m_body.size() - 1) + "/" + std::to_string(m_body.size()));
        }
        sendAll(client, head(status, headers, rest.size()) + rest.substr(0, rest.size() / 2));
        if (path == "/hold" && waitForClose(client, true)) {
            sendAll(client, rest.substr(rest.size() / 2));
        }
    } else if (path == "/stall") {
        waitForClose(client);
    } else if (path == "/stall-body") {
        sendAll(client, head("200 OK", {}, m_body.size()) + half);
        waitForClose(client);
    } else if (path == "/full") {
        sendAll(client, head("200 OK", {}, m_body.size()) + m_body);
    } else if (path == "/416") {
        sendAll(client, head("416 Range Not Satisfiable",
                             {"Content-Range: bytes */" + std::to_string(m_body.size())}, kErrorPage.size()) +
                            kErrorPage);
    } else if (path == "/416-bare") {
        sendAll(client, head("416 Range Not Satisfiable", {}, kErrorPage.size()) + kErrorPage);
    } else if (path == "/416-total") {
        // An offset of 0 counts as a range here, which rangeStart() could not tell from a missing
        // header.
        if (request.find("\r\nRange: bytes=") != std::string::npos) {
            sendAll(client,
                    head("416 Range Not Satisfiable",
                         {"Content-Range: bytes */" + std::to_string(m_body.size())}, kErrorPage.size()) +
                        kErrorPage);
        } else {
            sendAll(client, head("200 OK", {}, m_body.size()) + m_body);
        }
    } else if (path.rfind("/trickle?", 0) == 0) {
        // 9 is the length of the prefix. "/trickle?10,50" gives pieces of 10 bytes every 50 ms;
        // without a comma the interval is 1000 ms.
        const char* numbers = path.c_str() + 9;
        char* comma = nullptr;
        const size_t piece = std::max<size_t>(1, std::strtoul(numbers, &comma, 10));
        const int intervalMs = *comma == ',' ? std::atoi(comma + 1) : 1000;
        sendAll(client, head("200 OK", {}, m_body.size()));
        trickle(client, m_body, piece, intervalMs);
    } else if (path.rfind("/unannounced?", 0) == 0) {
        const size_t copies = std::strtoul(path.c_str() + 13, nullptr, 10);
        // With no Content-Length, the close in serve() is what marks the end of the body.
        sendAll(client, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        for (size_t i = 0; i < copies; ++i) {
            sendAll(client, m_body);
        }
    } else if (path.rfind("/redirect?", 0) == 0) {
        sendAll(client, head("302 Found", {"Location: " + path.substr(10)}, kErrorPage.size()) + kErrorPage);
    } else {
        sendAll(client, head("404 Not Found", {}, kErrorPage.size()) + kErrorPage);
    }
}

}  // namespace tovo::test
