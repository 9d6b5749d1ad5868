// The data provider: construction, request defaults, and the dispatch step's handling of each message.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "helpers/DataProvider/DataProvider.h"
#include "tests/helpers/DataProvider/support/DownloadRun.h"
#include "tests/helpers/DataProvider/support/FaultServer.h"
#include "tests/support/TempDir.h"

using tovo::test::FaultServer;
using tovo::test::pumpUntil;
using tovo::test::TempDir;

namespace {

// Progress messages carry the number itself in their pointer field. Going through intptr_t widens
// the int to pointer size first; the result points at nothing and must be cast back, not
// dereferenced.
void* percentData(int percent) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(percent));
}

TEST(DataProviderSetup, LogsItsCreationAndFlagsASecondProvider) {
    // The capture has to exist before the provider, or the line logged during construction would
    // be missed.
    eng::LogCapture log;
    DataProvider first;
    EXPECT_TRUE(log.contains("Creating DataProvider"));
    EXPECT_EQ(log.assertionCount(), 0u);
    EXPECT_NE(first.m_worker, nullptr);

    // The check for a second provider looks at this global, which the test sets by hand:
    // constructing `second` while it is non-null costs one assertion.
    g_dataProvider = &first;
    DataProvider second;
    // Cleared before `first` goes out of scope, so that later tests don't find a pointer to a
    // destroyed provider.
    g_dataProvider = nullptr;
    EXPECT_EQ(log.assertionCount(), 1u);
}

// An empty path counts as no path, which means a download into memory. Asking to resume one is a
// caller's mistake: it raises an assertion and the flag is dropped, but the request is still
// queued.
TEST(DataProviderSetup, GetAssetFillsTheRequestWithItsDefaults) {
    DataProvider provider;
    const struct {
        const char* name;
        const char* path;
        bool resume;
        unsigned timeout;
        const char* expectedPath;
        bool expectedResume;
        unsigned expectedTimeout;
        size_t assertions;
    } cases[] = {
        {"file with resume", "/tmp/x.bin", true, 5, "/tmp/x.bin", true, 5, 0},
        {"time-out 0 means 20 s", "/tmp/x.bin", false, 0, "/tmp/x.bin", false, 20, 0},
        {"null path resumes nothing", nullptr, true, 7, "", false, 7, 1},
        {"empty path resumes nothing", "", true, 0, "", false, 20, 1},
        {"memory download", nullptr, false, 0, "", false, 20, 0},
    };
    // Nothing calls OnUpdate here, so requests pile up in m_pending and the newest one is at the
    // back.
    size_t index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::LogCapture log;
        DownloadTask* task = provider.GetAsset(
            "http://127.0.0.1:1/x", c.path, c.resume, [](DownloadTask*, int) {}, c.timeout);
        EXPECT_EQ(log.assertionCount(), c.assertions);
        ASSERT_EQ(provider.m_pending.size(), index + 1);
        EXPECT_EQ(provider.m_pending.back(), task);
        ++index;
        EXPECT_EQ(task->m_path, c.expectedPath);
        EXPECT_EQ(task->m_resume, c.expectedResume);
        EXPECT_EQ(task->m_connectTimeout, c.expectedTimeout);
        EXPECT_EQ(task->m_url, "http://127.0.0.1:1/x");
        EXPECT_EQ(task->m_type, DownloadTask::kTypePlain);
        EXPECT_EQ(task->m_listener, nullptr);
        EXPECT_EQ(task->m_status, DownloadTask::kStatusCreated);
        EXPECT_FALSE(task->m_noCache);
        EXPECT_EQ(task->m_file, nullptr);
        EXPECT_EQ(task->m_resumeOffset, 0u);
        EXPECT_EQ(task->m_nextProgressTime, 0u);
        // -1 lies outside 0 to 100, so even a first figure of 0 percent counts as a change.
        EXPECT_EQ(task->m_lastPercent, -1);
        EXPECT_TRUE(static_cast<bool>(task->m_callback));
    }
    // Never handed to the worker: the provider deletes them with itself.
}

// Dispatch with the worker stopped, so that the test alone decides which messages are waiting.
class DataProviderDispatch : public ::testing::Test,
                             public IDataProviderDelegate,
                             public IDownloadTaskListener {
protected:
    // The stopped worker still accepts posted messages, which then wait until the test calls
    // OnUpdate.
    void SetUp() override {
        m_provider.m_worker->Stop();
        m_provider.m_delegate = this;
    }

    // The fixture keeps no record of the tasks it makes. The test ends each with a TaskDone
    // message and does not touch it after that has been dispatched.
    DownloadTask* makeTask(const std::string& name, int type, int status) {
        auto* task = new DownloadTask();
        task->m_url = name;
        task->m_type = type;
        task->m_status = status;
        task->m_listener = this;
        // The status is read when the call happens, so the recorded event shows what a requester
        // would see at that moment.
        task->m_callback = [this](DownloadTask* t, int value) {
            m_events.push_back("callback " + t->m_url + " " + std::to_string(value) + " status " +
                               std::to_string(t->m_status.load()));
        };
        return task;
    }

    void OnDownloadProgress(int percent, bool downloading) override {
        m_events.push_back("delegate " + std::to_string(percent) + (downloading ? " true" : " false"));
    }
    void OnDownloadTaskFinished(DownloadTask* task) override {
        m_events.push_back("listener " + task->m_url);
    }

    DataProvider m_provider;
    // Callback, delegate and listener write to one list, so comparing it also checks their order
    // relative to each other.
    std::vector<std::string> m_events;
};

TEST_F(DataProviderDispatch, ANothingStepDoesNothing) {
    eng::LogCapture log;
    eng::trace::Capture trace;
    m_provider.OnUpdate();
    m_provider.OnUpdate();
    EXPECT_TRUE(m_events.empty());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(trace.lines().empty());
}

// A progress message reaches the task's callback first, then the delegate if the type is
// kTypeDelegateProgress. TaskDone calls the listener before the callback, whose value is then 0.
// The marker leaves no event, and the unknown code 99 costs one assertion without stopping the
// messages behind it.
TEST_F(DataProviderDispatch, HandlesEachMessageInOrderWithoutLosingTheRest) {
    DownloadTask* forwarded =
        makeTask("forwarded", DownloadTask::kTypeDelegateProgress, DownloadTask::kStatusRunning);
    DownloadTask* plain = makeTask("plain", DownloadTask::kTypePlain, DownloadTask::kStatusRunning);
    DownloadTask* finished = makeTask("finished", DownloadTask::kTypePlain, DownloadTask::kStatusSucceeded);
    CThread& worker = *m_provider.m_worker;
    worker.PostMessage(ThreadMsg::Progress, forwarded, percentData(10));
    worker.PostMessage(ThreadMsg::Progress, plain, percentData(20));
    worker.PostMessage(ThreadMsg::MarkerReached, nullptr, nullptr);
    worker.PostMessage(static_cast<ThreadMsg::ECode>(99), nullptr, nullptr);
    worker.PostMessage(ThreadMsg::Progress, finished, percentData(90));  // already over: dropped
    worker.PostMessage(ThreadMsg::TaskDone, finished, nullptr);
    worker.PostMessage(ThreadMsg::Progress, forwarded, percentData(30));
    eng::LogCapture log;
    m_provider.OnUpdate();
    EXPECT_EQ(log.assertionCount(), 1u) << "the unknown code";
    EXPECT_EQ(m_events, (std::vector<std::string>{
                            "callback forwarded 10 status 0",
                            "delegate 10 true",
                            "callback plain 20 status 0",
                            "listener finished",
                            "callback finished 0 status 1",
                            "callback forwarded 30 status 0",
                            "delegate 30 true",
                        }));

    // `forwarded` and `plain` have had no TaskDone yet and can be used again; `finished` has, and
    // is left alone.
    m_events.clear();
    // The status must be set before TaskDone is dispatched, because the final callback reports it.
    // The delegate hears nothing of the end, even for the forwarding type.
    forwarded->m_status = DownloadTask::kStatusTransferFailed;
    plain->m_status = DownloadTask::kStatusFileFailed;
    worker.PostMessage(ThreadMsg::TaskDone, forwarded, nullptr);
    worker.PostMessage(ThreadMsg::TaskDone, plain, nullptr);
    m_provider.OnUpdate();
    EXPECT_EQ(m_events, (std::vector<std::string>{
                            "listener forwarded",
                            "callback forwarded 0 status 4",
                            "listener plain",
                            "callback plain 0 status 2",
                        }));
}

TEST(DataProviderRoundTrip, ARequesterHearsProgressThenOneFinalCall) {
    TempDir temp;
    FaultServer server(std::string(3000, 'a'));
    ASSERT_TRUE(server.running());
    DataProvider provider;
    eng::trace::Capture trace;
    std::vector<std::string> calls;
    const std::string path = temp.file("out.bin");
    const std::string url = server.url("/hold");
    // The final call is the one after the listener; a progress call may already read the final status
    // when the worker finishes during it, so the status names only the final call's outcome.
    tovo::test::FinishedFlag finished;
    // The listener runs before the final callback, so the flag is already set in that call and
    // still clear during progress calls. A success ends as "final 1:0", status 1 and value 0.
    DownloadTask* task = provider.GetAsset(url, path.c_str(), false, [&](DownloadTask* t, int value) {
        calls.push_back(finished.finished()
                            ? "final " + std::to_string(t->m_status.load()) + ":" + std::to_string(value)
                            : "progress " + std::to_string(value));
    });
    // GetAsset leaves the task in m_pending, so the listener is in place before the first pumped
    // step.
    task->m_listener = &finished;
    // Half the body arrives, then the server waits until the progress has been seen here.
    ASSERT_TRUE(pumpUntil(provider, [&] { return !calls.empty() && calls.back() == "progress 50"; }));
    // Releasing earlier could let the transfer finish without 50 percent ever being reported; not
    // releasing would leave it waiting for the second half.
    server.release();
    ASSERT_TRUE(pumpUntil(provider, [&] { return calls.back() == "final 1:0"; }));
    // One more step gives a surplus call the chance to show. The loop below wants every entry but
    // the last to be progress, so a second final call would fail it.
    provider.OnUpdate();
    ASSERT_GE(calls.size(), 2u);
    for (size_t i = 0; i + 1 < calls.size(); ++i) {
        EXPECT_EQ(calls[i].rfind("progress ", 0), 0u) << calls[i];
    }
    EXPECT_EQ(calls.back(), "final 1:0");
    EXPECT_EQ(TempDir::read(path), std::string(3000, 'a'));

    const auto started = trace.ofKind("download.start");
    const auto done = trace.ofKind("download.done");
    // These stop the test before the lists are indexed, and hold the download to one start and one
    // done line.
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_NE(started[0].find(url), std::string::npos);
    EXPECT_NE(done[0].find(url), std::string::npos);
    EXPECT_NE(done[0].find("\"status\":1"), std::string::npos);
}

}  // namespace
