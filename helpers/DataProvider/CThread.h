// The background worker: a polling thread that runs queued tasks one at a time, in order, and reports
// back through a list of messages that the owning thread collects when it chooses.
#pragma once

#include <pthread.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class CThread;

// Base of every task the worker runs. The owner deletes a task through its concrete type.
class CThreadTask {
public:
    CThreadTask() = default;
    CThreadTask(const CThreadTask&) = delete;
    CThreadTask& operator=(const CThreadTask&) = delete;

    // The task's work; runs on the worker thread with no lock held.
    virtual void OnRun() = 0;

    // The worker while the task runs on it, null otherwise. Read and written on the worker only.
    CThread* m_thread = nullptr;

protected:
    ~CThreadTask() = default;
};

// One message from the worker to the owning thread; copied by value.
struct ThreadMsg {
    // A fixed underlying type: a receiver may meet codes outside this list and must be able to say so.
    enum ECode : int {
        TaskDone = 1,       // task: the task whose OnRun returned; data: null
        MarkerReached = 2,  // task: null; data: null (a null queue entry was taken)
        Progress = 3,       // task: the running task; data: the percentage 0..100 as an integer
    };

    ECode code;
    CThreadTask* task;
    void* data;
};

class CThread {
public:
    // Running flag false, both containers empty; the thread is not started.
    CThread();
    // Stops and joins the thread if it was started. Tasks still queued are not touched (the producer
    // owns them).
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Unused entry point kept for subclasses; the loop does not call it. Returns 0.
    virtual int Main();

    // Starts ThreadFunc on a new thread with default attributes. Call once, from the owning thread.
    // Returns false (with one log line) when the thread cannot be created.
    bool Start();

    // Asks the loop to end after its current iteration and waits for the thread to finish; the task
    // running at that moment completes first. Owning thread only; does nothing if not started.
    void Stop();

    // The thread's entry function; `self` is the CThread. An exception thrown by a task's OnRun or by
    // posting a message is caught, logged with the task's type, and the worker goes on; a task that
    // threw still comes back in its TaskDone message.
    static void* ThreadFunc(void* self);

    // Appends one message for the owning thread. Worker thread (the loop and running tasks).
    void PostMessage(ThreadMsg::ECode code, CThreadTask* task, void* data);

    // Producer side: queues a task at the back (null queues a marker). Any thread.
    void PushTask(CThreadTask* task);

    // Consumer side: moves every waiting message, oldest first, into `out` (cleared first), leaving
    // the worker's list empty. The caller handles them without holding any lock. Any thread.
    void TakeMessages(std::vector<ThreadMsg>& out);

    // Set by the thread function when it starts; false again once the loop has ended.
    std::atomic<bool> m_running{false};
    pthread_t m_handle{};
    std::deque<CThreadTask*> m_tasks;
    std::mutex m_tasksMutex;
    std::vector<ThreadMsg> m_messages;
    std::mutex m_messagesMutex;

private:
    // Polls the queue until a stop is asked for.
    void Loop();
    // Runs one step of the loop (`step` names it for the log); an exception is logged with the task's
    // type and address, and the loop goes on.
    template <class Work>
    void Guarded(CThreadTask* task, const char* step, Work&& work);
    // The task's dynamic type, readable.
    static std::string TaskName(const CThreadTask& task);

    std::atomic<bool> m_stopRequested{false};
    bool m_started = false;
};
