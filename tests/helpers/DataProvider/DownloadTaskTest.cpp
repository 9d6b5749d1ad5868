// Download tasks against a private nginx and a fault-injecting server on loopback: the status of every
// outcome and what it leaves on disk, resume, progress, memory downloads and what is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/base/Log.h"
#include "helpers/DataProvider/DataProvider.h"
#include "helpers/svh-utils/UtilsGeneric.h"
#include "tests/helpers/DataProvider/support/DownloadRun.h"
#include "tests/helpers/DataProvider/support/FaultServer.h"
#include "tests/helpers/DataProvider/support/LocalNginx.h"
#include "tests/support/TempDir.h"

using tovo::test::DownloadRecord;
using tovo::test::FaultServer;
using tovo::test::LocalNginx;
using tovo::test::runDownload;
using tovo::test::TempDir;

namespace {

// Bytes of every value, zeros included, in an order that a shifted or repeated block would break.
std::string testBody(size_t size) {
    std::string body(size, '\0');
    uint32_t state = 12345;
    for (char& c : body) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    return body;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::optional<std::string> fileContent(const std::string& path) {
    if (!std::filesystem::exists(path)) {
        return std::nullopt;
    }
    return TempDir::read(path);
}

class DownloadTaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_nginx.running()) << m_nginx.error();
        ASSERT_TRUE(m_faults.running());
        m_body = m_faults.body();
        writeFile((m_nginx.docRoot() / "data.bin").string(), m_body);
    }

    TempDir m_temp;
    TempDir m_serverDir;
    LocalNginx m_nginx{m_serverDir.path()};
    FaultServer m_faults{testBody(3000)};
    DataProvider m_provider;
    std::string m_body;
};

TEST_F(DownloadTaskTest, EachOutcomeHasItsStatusAndFileOnDisk) {
    const std::string firstPart = m_body.substr(0, 1000);
    const std::string half = m_body.substr(0, m_body.size() / 2);
    struct Case {
        const char* name;
        std::string url;
        std::optional<std::string> existing;  // file on disk before the request
        bool resume;
        int status;
        std::optional<std::string> after;  // file on disk afterwards; nullopt: deleted
    };
    const Case cases[] = {
        {"fresh download", m_nginx.url("data.bin"), std::nullopt, false, 1, m_body},
        {"fresh download replaces an old file", m_nginx.url("data.bin"), "old contents", false, 1, m_body},
        {"resume continues the partial file", m_nginx.url("data.bin"), firstPart, true, 1, m_body},
        {"resume without a partial file starts fresh", m_nginx.url("data.bin"), std::nullopt, true, 1,
         m_body},
        {"resume of a complete file: nginx answers 416", m_nginx.url("data.bin"), m_body, true, 1, m_body},
        {"416 naming the size leaves the file alone", m_faults.url("/416"), m_body, true, 1, m_body},
        {"416 without a range leaves the file alone", m_faults.url("/416-bare"), m_body, true, 1, m_body},
        {"fresh 404 keeps what it wrote", m_faults.url("/missing"), std::nullopt, false, 4,
         FaultServer::kErrorPage},
        {"resumed 404 deletes the partial file", m_nginx.url("missing.bin"), firstPart, true, 4,
         std::nullopt},
        {"dropped connection keeps a fresh part", m_faults.url("/drop"), std::nullopt, false, 4, half},
        {"dropped connection deletes a resumed file", m_faults.url("/drop"), firstPart, true, 4,
         std::nullopt},
        {"server ignoring the range deletes the file", m_faults.url("/full"), firstPart, true, 4,
         std::nullopt},
        {"stall in the body keeps a fresh part", m_faults.url("/stall-body"), std::nullopt, false, 4, half},
        {"no answer at all", m_faults.url("/stall"), std::nullopt, false, 4, ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_temp.file("case-" + std::to_string(index++) + ".bin");
        if (c.existing) {
            writeFile(path, *c.existing);
        }
        eng::LogCapture log;
        const DownloadRecord record = runDownload(m_provider, c.url, path.c_str(), c.resume,
                                                  [](DownloadTask& task) { task.m_lowSpeedTime = 1; });
        ASSERT_TRUE(record.finished);
        EXPECT_EQ(record.finalCalls, 1);
        EXPECT_EQ(record.finalArgument, 0);
        EXPECT_EQ(record.finalStatus, c.status);
        EXPECT_EQ(fileContent(path), c.after);
        // A failure is told once in the log, naming the address; a success is quiet.
        EXPECT_EQ(log.count(c.url), c.status == 1 ? 0u : 1u);
    }
}

TEST_F(DownloadTaskTest, ResumeCountsTheBytesOnDiskAsDone) {
    // The server sends 1000 of the 2000 missing bytes and waits until progress has been seen.
    const std::string path = m_temp.write("partial.bin", m_body.substr(0, 1000));
    std::vector<int> percents;
    int finalStatus = -99;
    unsigned resumeOffset = 0;
    tovo::test::FinishedFlag finished;
    DownloadTask* task =
        m_provider.GetAsset(m_faults.url("/hold"), path.c_str(), true, [&](DownloadTask* t, int value) {
            if (!finished.finished()) {
                percents.push_back(value);
            } else {
                finalStatus = t->m_status;
                resumeOffset = t->m_resumeOffset;
            }
        });
    task->m_listener = &finished;
    ASSERT_TRUE(
        tovo::test::pumpUntil(m_provider, [&] { return !percents.empty() && percents.back() >= 66; }));
    m_faults.release();
    ASSERT_TRUE(tovo::test::pumpUntil(m_provider, [&] { return finalStatus != -99; }));
    EXPECT_EQ(finalStatus, 1);
    EXPECT_EQ(resumeOffset, 1000u);
    EXPECT_NE(m_faults.requests().at(0).find("\r\nRange: bytes=1000-\r\n"), std::string::npos);
    EXPECT_EQ(TempDir::read(path), m_body);
    // 1000 of 3000 bytes were there before the first byte arrived; 2000 when the server paused.
    EXPECT_GE(percents.front(), 33);
    EXPECT_LE(percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
}

TEST_F(DownloadTaskTest, APartialFileBeyondTheResumeOffsetsRangeStartsOver) {
    // The resume offset is kept in 32 bits: a larger partial file (sparse here) must not resume at a
    // wrapped offset and append to itself.
    const std::string path = m_temp.file("huge.bin");
    writeFile(path, "");
    std::filesystem::resize_file(path, (std::uintmax_t{1} << 32) + 1000);
    eng::LogCapture log;
    const DownloadRecord record = runDownload(m_provider, m_nginx.url("data.bin"), path.c_str(), true);
    ASSERT_TRUE(record.finished);
    EXPECT_EQ(record.finalStatus, 1);
    EXPECT_EQ(record.resumeOffset, 0u);
    ASSERT_EQ(std::filesystem::file_size(path), m_body.size());
    EXPECT_EQ(TempDir::read(path), m_body);
    EXPECT_TRUE(log.contains("too large to resume"));
}

TEST_F(DownloadTaskTest, MemoryDownloadsKeepTheBodyAndReportNoProgress) {
    const DownloadRecord found = runDownload(m_provider, m_nginx.url("data.bin"), nullptr, false);
    ASSERT_TRUE(found.finished);
    EXPECT_EQ(found.finalStatus, 1);
    EXPECT_EQ(found.response, m_body);
    EXPECT_TRUE(found.percents.empty());

    const DownloadRecord missing = runDownload(m_provider, m_nginx.url("missing.bin"), "", false);
    ASSERT_TRUE(missing.finished);
    EXPECT_EQ(missing.finalStatus, 4);
    EXPECT_TRUE(std::filesystem::is_empty(m_temp.path()));
}

TEST_F(DownloadTaskTest, AnUnopenableFileStopsBeforeAnyRequest) {
    // A path below a regular file cannot be opened, whoever runs the test.
    const std::string blocker = m_temp.write("plain-file", "x");
    eng::LogCapture log;
    const DownloadRecord record =
        runDownload(m_provider, m_faults.url("/full"), (blocker + "/x.bin").c_str(), false);
    ASSERT_TRUE(record.finished);
    EXPECT_EQ(record.finalStatus, 2);
    EXPECT_TRUE(record.percents.empty());
    EXPECT_TRUE(m_faults.requests().empty());
    EXPECT_TRUE(log.contains("cannot open"));
}

TEST_F(DownloadTaskTest, AFullDiskFailsTheDownload) {
    // Every block fits the stream's buffer; the loss shows when the block is flushed.
    const DownloadRecord record = runDownload(m_provider, m_nginx.url("data.bin"), "/dev/full", false);
    ASSERT_TRUE(record.finished);
    EXPECT_EQ(record.finalStatus, 4);
}

TEST_F(DownloadTaskTest, NoCacheHeaderIsSentOnlyWhenAsked) {
    for (const bool noCache : {false, true}) {
        SCOPED_TRACE(noCache ? "no-cache" : "default");
        const DownloadRecord record =
            runDownload(m_provider, m_faults.url("/full"), nullptr, false,
                        [noCache](DownloadTask& task) { task.m_noCache = noCache; });
        ASSERT_TRUE(record.finished);
        EXPECT_EQ(record.finalStatus, 1);
        ASSERT_FALSE(m_faults.requests().empty());
        EXPECT_EQ(m_faults.requests().back().find("\r\nCache-Control: no-cache\r\n") != std::string::npos,
                  noCache);
    }
}

TEST_F(DownloadTaskTest, OnlyHttpAndHttpsAreFetched) {
    const std::string secret = m_temp.write("secret.txt", "local secret");
    const struct {
        const char* name;
        std::string url;
    } cases[] = {
        {"file address", "file://" + secret},
        // Redirects are not followed today; this stands guard should they ever be.
        {"redirect to a file address", m_faults.url("/redirect?file://" + secret)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_temp.file("copy.txt");
        const DownloadRecord record = runDownload(m_provider, c.url, path.c_str(), false);
        ASSERT_TRUE(record.finished);
        EXPECT_EQ(record.finalStatus, 4);
        EXPECT_EQ(TempDir::read(path).find("local secret"), std::string::npos);
    }
}

TEST_F(DownloadTaskTest, AnUntrustedCertificateIsRefused) {
    TempDir tlsDir;
    LocalNginx https(tlsDir.path(), LocalNginx::Scheme::Https);
    ASSERT_TRUE(https.running()) << https.error();
    writeFile((https.docRoot() / "data.bin").string(), m_body);
    const std::string path = m_temp.file("tls.bin");
    eng::LogCapture log;
    const DownloadRecord record = runDownload(m_provider, https.url("data.bin"), path.c_str(), false);
    ASSERT_TRUE(record.finished);
    EXPECT_EQ(record.finalStatus, 4);
    EXPECT_EQ(TempDir::read(path), "");
    EXPECT_TRUE(log.contains("certificate"));
}

TEST_F(DownloadTaskTest, TheConnectionTimeOutEndsAHandshakeThatNeverCompletes) {
    // The fault server never answers a TLS greeting; only the connection time-out can end this, even
    // when it is longer than the low-speed floor's window (the floor waits for the request to go out).
    std::string url = m_faults.url("/stall");
    url.replace(0, 4, "https");
    const struct { unsigned lowSpeedTime, connectTimeout; } cases[] = {{0, 1}, {1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lowSpeedTime);
        eng::LogCapture log;
        const DownloadRecord record = runDownload(
            m_provider, url, nullptr, false,
            [&](DownloadTask& task) { task.m_lowSpeedTime = c.lowSpeedTime; }, c.connectTimeout);
        ASSERT_TRUE(record.finished);
        EXPECT_EQ(record.finalStatus, 4);
        EXPECT_EQ(log.count(url), 1u);
        EXPECT_TRUE(log.contains("timeout"));
    }
}

// A server that keeps a transfer alive with a trickle must not hold the worker: below the floor the
// download fails with one log line; above it, it completes.
TEST_F(DownloadTaskTest, ATrickleBelowTheLowSpeedFloorFails) {
    const struct {
        const char* name;
        std::string url;
        int status;
        std::optional<std::string> after;
    } cases[] = {
        {"5 bytes a second", m_faults.url("/trickle?1,200"), 4, std::nullopt},
        {"3000 bytes a second", m_faults.url("/trickle?300,100"), 1, m_body},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_temp.file("trickle-" + std::to_string(index++) + ".bin");
        eng::LogCapture log;
        const DownloadRecord record = runDownload(m_provider, c.url, path.c_str(), false,
                                                  [](DownloadTask& task) { task.m_lowSpeedTime = 1; });
        ASSERT_TRUE(record.finished);
        EXPECT_EQ(record.finalStatus, c.status);
        if (c.after) {
            EXPECT_EQ(fileContent(path), c.after);
        }
        EXPECT_EQ(log.count(c.url), c.status == 1 ? 0u : 1u);
        EXPECT_EQ(log.count("fewer than 100 bytes per second for 1 s"), c.status == 1 ? 0u : 1u);
    }
}

// A download into memory stops at its maximum size, whether the server announces more or just sends
// more; a body of exactly the maximum is taken.
TEST_F(DownloadTaskTest, MemoryDownloadsStopAtTheirMaximumSize) {
    const struct {
        const char* name;
        std::string url;
        size_t maxSize;
        int status;
    } cases[] = {
        {"announced length beyond the maximum", m_nginx.url("data.bin"), 2999, 4},
        {"unannounced body growing past it", m_faults.url("/unannounced?10"), 10000, 4},
        {"a body of exactly the maximum", m_nginx.url("data.bin"), 3000, 1},
    };
    EXPECT_EQ(DownloadTask().m_maxResponseSize, size_t{64} << 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::LogCapture log;
        const DownloadRecord record = runDownload(m_provider, c.url, nullptr, false, [&](DownloadTask& task) {
            task.m_maxResponseSize = c.maxSize;
        });
        ASSERT_TRUE(record.finished);
        EXPECT_EQ(record.finalStatus, c.status);
        EXPECT_EQ(record.writeError, c.status != 1);
        EXPECT_LE(record.response.size(), c.maxSize);
        if (c.status == 1) {
            EXPECT_EQ(record.response, m_body);
            EXPECT_TRUE(log.lines().empty());
        } else {
            EXPECT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.count("larger than " + std::to_string(c.maxSize) + " bytes"), 1u);
        }
    }
}

// A 416 whose total is not the partial file's size means the file on disk is not the remote file's
// beginning: it is fetched again whole, with one log line, instead of being reported complete.
TEST_F(DownloadTaskTest, ARefusedRangeWithAnotherTotalStartsOver) {
    const struct {
        const char* name;
        std::string existing;
    } cases[] = {
        {"stale file longer than the remote one", m_body + "stale tail"},
        {"stale file shorter than the remote one", "old"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_temp.write("stale-" + std::to_string(index++) + ".bin", c.existing);
        const size_t before = m_faults.requests().size();
        eng::LogCapture log;
        const DownloadRecord record = runDownload(m_provider, m_faults.url("/416-total"), path.c_str(), true);
        ASSERT_TRUE(record.finished);
        EXPECT_EQ(record.finalStatus, 1);
        EXPECT_EQ(record.resumeOffset, 0u);
        EXPECT_EQ(fileContent(path), m_body);
        const auto requests = m_faults.requests();
        ASSERT_EQ(requests.size(), before + 2);
        EXPECT_NE(requests[before].find("\r\nRange: bytes=" + std::to_string(c.existing.size()) + "-\r\n"),
                  std::string::npos);
        EXPECT_EQ(requests[before + 1].find("\r\nRange:"), std::string::npos);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("starting over"));
    }
}

// ---- Progress throttling, called as the transfer library would ----------------------------------

TEST(DownloadProgress, ReportsChangesAndRepeatsOnlyAfterTheInterval) {
    CThread worker;  // not started: its message list is only read here
    DownloadTask task;
    task.m_thread = &worker;
    const auto farFuture = [] {
        return static_cast<unsigned>(UtilsGeneric::TimeInMilliseconds()) + 3'600'000u;
    };
    const auto past = [] { return static_cast<unsigned>(UtilsGeneric::TimeInMilliseconds()) - 1u; };
    const struct {
        const char* name;
        unsigned resumeOffset;
        double total, now;
        std::optional<unsigned> nextTime;  // set before the call
        std::optional<int> reported;
    } steps[] = {
        {"total not known yet", 0, 0, 0, std::nullopt, std::nullopt},
        {"first figure", 0, 1000, 0, std::nullopt, 0},
        {"unchanged within the interval", 0, 1000, 5, farFuture(), std::nullopt},
        {"changed", 0, 1000, 109, farFuture(), 10},
        {"unchanged once the interval is over", 0, 1000, 109, past(), 10},
        {"resumed bytes count as done", 1000, 1000, 0, farFuture(), 50},
        {"complete", 1000, 1000, 1000, farFuture(), 100},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        task.m_resumeOffset = step.resumeOffset;
        if (step.nextTime) {
            task.m_nextProgressTime = *step.nextTime;
        }
        EXPECT_EQ(DownloadTask::DownloadProgress(&task, step.total, step.now, 77, 33), 0);
        std::vector<ThreadMsg> messages;
        worker.TakeMessages(messages);
        if (!step.reported) {
            EXPECT_TRUE(messages.empty());
            continue;
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].code, ThreadMsg::Progress);
        EXPECT_EQ(messages[0].task, &task);
        EXPECT_EQ(reinterpret_cast<intptr_t>(messages[0].data), *step.reported);
        EXPECT_EQ(task.m_lastPercent, *step.reported);
    }
}

}  // namespace
