// The background worker's polling loop and its two guarded containers.
#include "helpers/DataProvider/CThread.h"

#include <cxxabi.h>
#include <time.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <typeinfo>

#include "engine/base/Log.h"

namespace {

// Pause between two looks at the queue, whether or not work was found.
constexpr long kPollIntervalNs = 10'000;

}  // namespace

CThread::CThread() = default;

CThread::~CThread() {
    // Joining here keeps the mutexes and both containers alive until the worker, which uses them
    // on every pass, has finished.
    Stop();
}

int CThread::Main() {
    return 0;
}

bool CThread::Start() {
    if (m_started) {
        ENG_ASSERT_LOG();
        return false;
    }
    // Cleared before the thread exists; a value left over from an earlier Stop would end the new
    // loop after one pass.
    m_stopRequested = false;
    const int error = pthread_create(&m_handle, nullptr, &CThread::ThreadFunc, this);
    if (error != 0) {
        eng::engineLog("CThread: cannot start the worker thread: %s", std::strerror(error));
        return false;
    }
    // Set only on success, so Stop never joins a handle that pthread_create did not fill in.
    m_started = true;
    return true;
}

void CThread::Stop() {
    if (!m_started) {
        return;
    }
    // Must come before the join, which would otherwise wait forever on a loop that nothing ends.
    m_stopRequested = true;
    pthread_join(m_handle, nullptr);
    m_started = false;
}

void* CThread::ThreadFunc(void* self) {
    static_cast<CThread*>(self)->Loop();
    return nullptr;
}

void CThread::Loop() {
    m_running = true;
    for (;;) {
        CThreadTask* task = nullptr;
        // Tells a null marker taken from the queue apart from an empty queue; both leave `task`
        // null.
        bool taken = false;
        {
            // The lock covers only the pop, so a running task can call PushTask without
            // deadlocking.
            std::lock_guard<std::mutex> lock(m_tasksMutex);
            if (!m_tasks.empty()) {
                task = m_tasks.front();
                m_tasks.pop_front();
                taken = true;
            }
        }
        if (task != nullptr) {
            task->m_thread = this;
            Guarded(task, "running", [task] { task->OnRun(); });
            // Cleared before TaskDone is posted, because the owner may delete the task as soon as
            // it collects that message.
            task->m_thread = nullptr;
            // The task goes back to its owner even when it failed, so that the owner can delete it.
            Guarded(task, "reporting", [this, task] { PostMessage(ThreadMsg::TaskDone, task, nullptr); });
        } else if (taken) {
            Guarded(nullptr, "reporting",
                    [this] { PostMessage(ThreadMsg::MarkerReached, nullptr, nullptr); });
        }
        // Tested after the work, so a stop never drops a task already taken. With three tasks
        // queued and a stop during the first, that one is reported and two stay in m_tasks.
        if (m_stopRequested) {
            m_running = false;
        }
        if (!m_running) {
            break;
        }
        const timespec pause{0, kPollIntervalNs};
        nanosleep(&pause, nullptr);
    }
}

template <class Work>
void CThread::Guarded(CThreadTask* task, const char* step, Work&& work) {
    // An exception leaving the thread's start routine would end the process: log it and go on.
    const auto report = [&](const char* what) {
        const std::string name = task != nullptr ? TaskName(*task) : std::string("queue marker");
        eng::engineLog("CThread: %s %s (%p) threw: %s; the worker goes on", step, name.c_str(),
                       static_cast<void*>(task), what);
    };
    try {
        work();
#ifdef __GLIBC__
    } catch (abi::__forced_unwind&) {
        // glibc cancels threads by a forced unwind and aborts the process if a handler swallows
        // it, so this clause must precede the catch-all.
        throw;  // thread cancellation unwinds through here and must go on
#endif
    } catch (const std::exception& e) {
        report(e.what());
    } catch (...) {
        report("an exception of unknown type");
    }
}

std::string CThread::TaskName(const CThreadTask& task) {
    const char* mangled = typeid(task).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
    // The demangler allocates its result with malloc; `name` already holds a copy, and freeing
    // null after a failure does nothing.
    std::free(demangled);
    return name;
}

void CThread::PostMessage(ThreadMsg::ECode code, CThreadTask* task, void* data) {
    std::lock_guard<std::mutex> lock(m_messagesMutex);
    m_messages.push_back(ThreadMsg{code, task, data});
}

void CThread::PushTask(CThreadTask* task) {
    std::lock_guard<std::mutex> lock(m_tasksMutex);
    m_tasks.push_back(task);
}

void CThread::TakeMessages(std::vector<ThreadMsg>& out) {
    // Emptied before the swap, since whatever `out` held would otherwise land in the worker's list
    // as new messages.
    out.clear();
    std::lock_guard<std::mutex> lock(m_messagesMutex);
    out.swap(m_messages);
}
