// The data provider: request queueing, the dispatch step and the file helpers.
#include "helpers/DataProvider/DataProvider.h"

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/services/FileUtils.h"
#include "helpers/DataProvider/DataHelpers.h"

// Turns download requests into tasks for a worker thread and reports their outcome on the thread
// that calls OnUpdate. A request waits in m_pending until OnUpdate hands it over; the same call
// then collects the worker's messages and dispatches them one by one. A progress message only
// lends its task, while the final message ends the task's life after the last notification. The
// file helpers are static and share none of this state.
DataProvider* DataProvider::ms_sharedInstance = nullptr;
DataProvider* g_dataProvider = nullptr;

namespace {

// Connection time-out of a request that gives none, in seconds.
constexpr unsigned kDefaultConnectTimeout = 20;

}  // namespace

// ---- Life cycle ---------------------------------------------------------------------------------

DataProvider::DataProvider() {
    eng::engineLog("Creating DataProvider");
    // The library's global set-up is not meant to race with transfers: do it before the worker exists.
#ifndef __EMSCRIPTEN__
    curl_global_init(CURL_GLOBAL_DEFAULT);
#endif
    m_worker = new CThread();
    m_worker->Start();
    // A second provider is reported but still fully built, with its own worker. The constructor
    // sets neither global pointer; that is left to its caller.
    if (g_dataProvider != nullptr) {
        ENG_ASSERT_LOG();
    }
}

DataProvider::~DataProvider() {
    // Has to come first: m_tasks and m_messages are read below without a lock, which needs a
    // worker that no longer runs. Tasks deleted here get no final callback.
    m_worker->Stop();
    // After the stop every task is in exactly one place: not yet handed over, still queued, or done
    // and waiting in a message.
    for (DownloadTask* task : m_pending) {
        delete task;
    }
    for (CThreadTask* task : m_worker->m_tasks) {
        delete static_cast<DownloadTask*>(task);
    }
    for (const ThreadMsg& message : m_worker->m_messages) {
        // A progress message points at a task that is also held elsewhere, so deleting through it
        // would free that task twice.
        if (message.code == ThreadMsg::TaskDone) {
            delete static_cast<DownloadTask*>(message.task);
        }
    }
    delete m_worker;
}

// ---- Requests and dispatch ----------------------------------------------------------------------

DownloadTask* DataProvider::GetAsset(const std::string& url, const char* path, bool resume,
                                     DownloadTask::Callback callback, unsigned connectTimeout) {
    const std::string localPath = path != nullptr ? path : "";
    if (localPath.empty() && resume) {
        ENG_ASSERT_LOG();
        resume = false;
    }
    auto* task = new DownloadTask();
    task->m_type = DownloadTask::kTypePlain;
    task->m_url = url;
    task->m_path = localPath;
    task->m_connectTimeout = connectTimeout != 0 ? connectTimeout : kDefaultConnectTimeout;
    task->m_resume = resume;
    task->m_callback = std::move(callback);
    // The worker gets the task only at the next OnUpdate, so until then the caller can set further
    // fields, such as m_listener or m_noCache, without a race.
    m_pending.push_back(task);
    return task;
}

void DataProvider::OnUpdate() {
    if (m_worker == nullptr) {
        return;
    }
    for (DownloadTask* task : m_pending) {
        eng::trace::Event("download.start").add("url", task->m_url).add("file", task->m_path);
        m_worker->PushTask(task);
    }
    // The worker holds these pointers now; keeping them would push each task again at the next
    // step. Callbacks run only after this, so a GetAsset call made from one cannot disturb the
    // loop above, and its request waits for the next OnUpdate.
    m_pending.clear();
    std::vector<ThreadMsg> messages;
    m_worker->TakeMessages(messages);
    for (const ThreadMsg& message : messages) {
        HandleMessage(message);
    }
}

void DataProvider::HandleMessage(const ThreadMsg& message) {
    switch (message.code) {
        case ThreadMsg::MarkerReached:
            OnDownloadCompleted();
            break;
        case ThreadMsg::Progress: {
            // Only download tasks are ever queued.
            auto* task = static_cast<DownloadTask*>(message.task);
            // The worker may have set a final status since posting this. Callbacks tell progress
            // from completion by m_status, so 80 passed along with status 1 would look like the
            // final call.
            if (task->m_status != DownloadTask::kStatusRunning) {
                break;  // the task has finished meanwhile; its final call follows
            }
            // The pointer value is itself the number: DownloadProgress packs 42 percent as address
            // 42, so it must not be dereferenced or freed.
            const int percent = static_cast<int>(reinterpret_cast<intptr_t>(message.data));
            if (task->m_callback) {
                task->m_callback(task, percent);
            }
            if (task->m_type == DownloadTask::kTypeDelegateProgress && m_delegate != nullptr) {
                m_delegate->OnDownloadProgress(percent, true);
            }
            break;
        }
        case ThreadMsg::TaskDone: {
            auto* task = static_cast<DownloadTask*>(message.task);
            eng::trace::Event("download.done").add("url", task->m_url).add("status", task->m_status.load());
            // Listener, version handler and callback run in this order while the task and its
            // m_response still exist. Pointers kept by requesters are invalid after the delete.
            if (task->m_listener != nullptr) {
                task->m_listener->OnDownloadTaskFinished(task);
            }
            if (task->m_type == DownloadTask::kTypeVersionRequest) {
                OnVersionRequestCompleted(task->m_response);
            }
            if (task->m_callback) {
                task->m_callback(task, 0);
            }
            delete task;
            break;
        }
        default:
            ENG_ASSERT_LOG();
            break;
    }
}

// ---- Entry points without effect here ------------------------------------------------------------

bool DataProvider::initWithLevel(const std::string& /*levelName*/) {
    return true;
}

std::vector<std::string> DataProvider::GetLevelList() {
    return {};
}

std::string DataProvider::GetFullAnimationPath(const std::string& /*name*/) {
    return {};
}

void DataProvider::CacheAnimation(const std::string& /*name*/) {}

void DataProvider::RequestVersionCheck(IDataProviderDelegate* /*delegate*/) {}

void DataProvider::OnVersionRequestCompleted(const std::string& /*response*/) {}

bool DataProvider::UnpackAssets() {
    return true;
}

void DataProvider::InvalidateTables() {}

void DataProvider::RequestDownload() {}

// Called for MarkerReached messages, which therefore have no effect.
void DataProvider::OnDownloadCompleted() {}

void DataProvider::OnTablesDownloaded(const std::string& /*text*/) {}

void DataProvider::OnAssetsLoaded() {}

// ---- File helpers -------------------------------------------------------------------------------

bool DataProvider::CreateDirTree(const char* path) {
    // Missing prefixes are collected from shortest to longest, so parents are made before
    // children: if only a exists, a/b/c yields a/b, then a/b/c.
    const std::string fixed = FixFileName(path);
    std::vector<std::string> missing;
    struct stat info {};
    for (size_t slash = fixed.find('/'); slash != std::string::npos; slash = fixed.find('/', slash + 1)) {
        // The leading slash of an absolute path would give an empty prefix, which mkdir rejects,
        // failing the whole call.
        if (slash == 0) {
            continue;
        }
        std::string prefix = fixed.substr(0, slash);
        if (stat(prefix.c_str(), &info) != 0) {
            missing.push_back(std::move(prefix));
        }
    }
    if (!fixed.empty() && stat(fixed.c_str(), &info) != 0) {
        missing.push_back(fixed);
    }
    for (const std::string& dir : missing) {
        // Another thread may create the directory between the stat and this call, so EEXIST counts
        // as success.
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

bool DataProvider::WriteDataToFile(const char* fileName, const void* data, size_t size,
                                   const char* /*unused*/) {
    const std::string name = fileName != nullptr ? fileName : "";
    // The name is appended without a separator, so the writable path must end in a slash.
    const std::string target =
        !name.empty() && name[0] == '/' ? name : eng::FileUtils::getInstance()->getWritablePath() + name;
    FILE* file = std::fopen(target.c_str(), "wb");
    if (file == nullptr) {
        // Directories are built only after a failed open, sparing the usual case the checks. The
        // result can be ignored because the second open decides.
        CreateDirTree(GetPathFromFileName(target.c_str()).c_str());
        file = std::fopen(target.c_str(), "wb");
    }
    if (file == nullptr) {
        eng::engineLog("WriteDataToFile: cannot open %s", target.c_str());
        return false;
    }
    bool written = true;
    // Null data or size 0 leaves an empty file and counts as success.
    if (data != nullptr && size != 0) {
        written = std::fwrite(data, 1, size, file) == size;
    }
    // Buffered bytes reach the file only when it is closed: a failing close loses data too.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        eng::engineLog("WriteDataToFile: writing %s failed", target.c_str());
        return false;
    }
    return true;
}
