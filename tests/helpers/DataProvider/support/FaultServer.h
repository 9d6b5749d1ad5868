// A small HTTP server on 127.0.0.1 that misbehaves on demand, for the download faults nginx will not
// produce. It serves one connection at a time on its own thread; the request path picks the behaviour:
//   /drop        200 (206 from a requested offset) announcing the rest of the body, half of that, then
//                the connection is closed
//   /stall       reads the request and answers nothing until the client gives up
//   /stall-body  headers and half of the body, then nothing more
//   /hold        like /drop, but waits for release() and then sends the rest
//   /full        200 with the whole body, whatever Range was asked for
//   /416         416 with "Content-Range: bytes */SIZE" and a small page
//   /416-bare    416 with a small page and no Content-Range
//   /416-total   416 with "Content-Range: bytes */SIZE" when a range is asked for, else 200 with the body
//   /trickle?N,MS  200 announcing the body, then N bytes of it every MS milliseconds
//   /unannounced?N  200 without a length: the body N times over, then the connection is closed
//   /redirect?TO 302 to the address TO
//   anything else: 404 with a small page
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tovo::test {

class FaultServer {
public:
    // The page sent with 404, 416 and 302 answers.
    static const std::string kErrorPage;

    // Listens on a free port; check running() afterwards. `body` is the resource every path stands for.
    explicit FaultServer(std::string body);
    // Stops serving (a stalled connection is closed) and joins the thread.
    ~FaultServer();
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    bool running() const { return m_listenFd >= 0; }
    std::string url(const std::string& path) const;
    const std::string& body() const { return m_body; }
    // Lets a /hold answer send the rest of its body (now or when it gets there). Any thread.
    void release();
    // The head of every request received so far (request line and headers), in arrival order.
    std::vector<std::string> requests() const;

private:
    void serve();
    void answer(int client);
    // Reads up to the end of the request head; false when the client or the server stops first.
    bool readHead(int client, std::string& head) const;
    // Blocks until the client closes or the server stops; false then. With `releasable`, also returns
    // (true) once release() has been called.
    bool waitForClose(int client, bool releasable = false) const;
    void sendAll(int client, const std::string& bytes) const;
    // Sends `bytes` in pieces of `piece` bytes, `intervalMs` apart; stops early when the client closes
    // or the server stops.
    void trickle(int client, const std::string& bytes, size_t piece, int intervalMs) const;

    std::string m_body;
    int m_listenFd = -1;
    int m_port = 0;
    int m_stopPipe[2] = {-1, -1};
    int m_releasePipe[2] = {-1, -1};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
};

}  // namespace tovo::test
