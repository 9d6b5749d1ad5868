// The worker thread's task queue and message list: order, markers, collection, and consistency under
// a stream of tasks and markers from the owning thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "helpers/DataProvider/CThread.h"

namespace {

// Records how often and on which worker it ran; optionally posts a Progress message carrying its id.
class RecordingTask final : public CThreadTask {
public:
    RecordingTask(int id, bool postsProgress) : m_id(id), m_postsProgress(postsProgress) {}

    void OnRun() override {
        ++m_runs;
        m_ranOn = m_thread;
        if (m_postsProgress) {
            m_thread->PostMessage(ThreadMsg::Progress, this,
                                  reinterpret_cast<void*>(static_cast<intptr_t>(m_id)));
        }
    }

    int m_id;
    bool m_postsProgress;
    int m_runs = 0;
    CThread* m_ranOn = nullptr;
};

// Throws from its OnRun whatever `raise` throws.
class ThrowingTask final : public CThreadTask {
public:
    explicit ThrowingTask(std::function<void()> raise) : m_raise(std::move(raise)) {}

    void OnRun() override { m_raise(); }

    std::function<void()> m_raise;
};

// Collects messages into `out` until it holds `count` of them or ten seconds have passed.
void collect(CThread& worker, size_t count, std::vector<ThreadMsg>& out) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<ThreadMsg> batch;
    while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
        worker.TakeMessages(batch);
        out.insert(out.end(), batch.begin(), batch.end());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

struct Expected {
    ThreadMsg::ECode code;
    CThreadTask* task;
    intptr_t data;
};

void expectMessages(const std::vector<ThreadMsg>& got, const std::vector<Expected>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE("message " + std::to_string(i));
        EXPECT_EQ(got[i].code, expected[i].code);
        EXPECT_EQ(got[i].task, expected[i].task);
        EXPECT_EQ(reinterpret_cast<intptr_t>(got[i].data), expected[i].data);
    }
}

TEST(WorkerThread, RunsTasksInOrderAndReportsMarkersAfterEarlierTasks) {
    CThread worker;
    ASSERT_TRUE(worker.Start());
    std::vector<ThreadMsg> messages;
    worker.TakeMessages(messages);
    EXPECT_TRUE(messages.empty()) << "nothing waiting yields an empty list";

    RecordingTask first(1, false);
    RecordingTask second(2, false);
    RecordingTask third(3, false);
    worker.PushTask(&first);
    worker.PushTask(&second);
    worker.PushTask(nullptr);
    worker.PushTask(&third);
    collect(worker, 4, messages);
    expectMessages(messages, {{ThreadMsg::TaskDone, &first, 0},
                              {ThreadMsg::TaskDone, &second, 0},
                              {ThreadMsg::MarkerReached, nullptr, 0},
                              {ThreadMsg::TaskDone, &third, 0}});
    for (const RecordingTask* task : {&first, &second, &third}) {
        EXPECT_EQ(task->m_runs, 1);
        EXPECT_EQ(task->m_ranOn, &worker);
        EXPECT_EQ(task->m_thread, nullptr);
    }

    // What the worker posts after a collection waits for the next one.
    RecordingTask later(4, true);
    worker.PushTask(&later);
    std::vector<ThreadMsg> next;
    collect(worker, 2, next);
    expectMessages(next, {{ThreadMsg::Progress, &later, 4}, {ThreadMsg::TaskDone, &later, 0}});
    EXPECT_EQ(messages.size(), 4u);
    worker.Stop();
    EXPECT_FALSE(worker.m_running);
}

TEST(WorkerThread, QueueAndMessagesStayConsistentUnderAStreamOfTasksAndMarkers) {
    constexpr int kEntries = 3000;
    CThread worker;
    ASSERT_TRUE(worker.Start());
    std::vector<std::unique_ptr<RecordingTask>> tasks;
    std::vector<Expected> expected;
    std::vector<ThreadMsg> messages;
    std::vector<ThreadMsg> batch;
    std::mt19937 random(7);
    int submitted = 0;
    // Bursts of varying size, each followed by a collection while the worker is still busy.
    while (submitted < kEntries) {
        const int burst = std::uniform_int_distribution<int>(1, 40)(random);
        for (int i = 0; i < burst && submitted < kEntries; ++i, ++submitted) {
            if (submitted % 5 == 4) {
                worker.PushTask(nullptr);
                expected.push_back({ThreadMsg::MarkerReached, nullptr, 0});
                continue;
            }
            const bool progress = submitted % 2 == 0;
            tasks.push_back(std::make_unique<RecordingTask>(submitted, progress));
            worker.PushTask(tasks.back().get());
            if (progress) {
                expected.push_back({ThreadMsg::Progress, tasks.back().get(), submitted});
            }
            expected.push_back({ThreadMsg::TaskDone, tasks.back().get(), 0});
        }
        worker.TakeMessages(batch);
        messages.insert(messages.end(), batch.begin(), batch.end());
    }
    collect(worker, expected.size(), messages);
    expectMessages(messages, expected);
    for (const auto& task : tasks) {
        EXPECT_EQ(task->m_runs, 1) << "task " << task->m_id;
        EXPECT_EQ(task->m_ranOn, &worker);
    }
}

// An exception from a task must not end the process: it is logged naming the task, the task still
// comes back to its owner, and the tasks behind it run.
TEST(WorkerThread, ATaskThatThrowsIsLoggedAndTheWorkerGoesOn) {
    CThread worker;
    ASSERT_TRUE(worker.Start());
    ThrowingTask failing([] { throw std::runtime_error("disk on fire"); });
    ThrowingTask odd([] { throw 42; });
    RecordingTask after(3, true);
    eng::LogCapture log;
    for (CThreadTask* task : std::initializer_list<CThreadTask*>{&failing, &odd, nullptr, &after}) {
        worker.PushTask(task);
    }
    std::vector<ThreadMsg> messages;
    collect(worker, 5, messages);
    expectMessages(messages, {{ThreadMsg::TaskDone, &failing, 0},
                              {ThreadMsg::TaskDone, &odd, 0},
                              {ThreadMsg::MarkerReached, nullptr, 0},
                              {ThreadMsg::Progress, &after, 3},
                              {ThreadMsg::TaskDone, &after, 0}});
    EXPECT_EQ(after.m_runs, 1);
    EXPECT_EQ(failing.m_thread, nullptr);
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.count("ThrowingTask"), 2u);
    EXPECT_EQ(log.count("disk on fire"), 1u);
    EXPECT_EQ(log.count("unknown type"), 1u);
    worker.Stop();
}

}  // namespace
