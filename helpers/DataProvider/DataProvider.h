// The owning thread's side of background work: accepts download requests, hands them to the worker in
// its dispatch step and passes the worker's messages on to the requesters. Also a few file helpers.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "helpers/DataProvider/CThread.h"
#include "helpers/DataProvider/DownloadTask.h"

// Receiver of version and download events. Only OnDownloadProgress is called by this system.
class IDataProviderDelegate {
public:
    virtual void OnVersionChecked(bool /*newerVersion*/) {}
    virtual void OnDownloadFinished(bool /*succeeded*/) {}
    // Progress of a kTypeDelegateProgress download: the percentage and true.
    virtual void OnDownloadProgress(int percent, bool downloading) = 0;

protected:
    ~IDataProviderDelegate() = default;
};

class DataProvider {
public:
    // The one provider; launch creates it when still null and publishes it in g_dataProvider.
    static DataProvider* ms_sharedInstance;

    // Logs "Creating DataProvider" and starts the worker thread. Main thread.
    DataProvider();
    // Stops the worker (waiting for a running task) and deletes every task still owned. The launch
    // instance is never destroyed; this serves short-lived providers.
    ~DataProvider();
    DataProvider(const DataProvider&) = delete;
    DataProvider& operator=(const DataProvider&) = delete;

    // Creates a download of `url` into the file `path` (null or empty: into memory, where resume is not
    // possible) and queues it for the next dispatch step. `connectTimeout` is in seconds, 0 meaning 20.
    // The returned task stays owned by the provider until its final callback has returned. Main thread.
    DownloadTask* GetAsset(const std::string& url, const char* path, bool resume,
                           DownloadTask::Callback callback, unsigned connectTimeout = 0);

    // The dispatch step: hands pending requests to the worker, then handles the worker's messages
    // (progress and final callbacks, listener, delegate) with no lock held. Main thread.
    void OnUpdate();

    // Entry points for level data, caching, version checks and asset unpacking; they do nothing here.
    bool initWithLevel(const std::string& levelName);
    std::vector<std::string> GetLevelList();
    std::string GetFullAnimationPath(const std::string& name);
    void CacheAnimation(const std::string& name);
    void RequestVersionCheck(IDataProviderDelegate* delegate);
    void OnVersionRequestCompleted(const std::string& response);
    bool UnpackAssets();
    void InvalidateTables();
    void RequestDownload();
    void OnDownloadCompleted();
    void OnTablesDownloaded(const std::string& text);
    void OnAssetsLoaded();

    // Creates every missing directory of `path` (backslashes read as '/'), the whole path included,
    // with permissions 0755. Returns false at the first directory that cannot be created. Any thread.
    static bool CreateDirTree(const char* path);

    // Writes `size` bytes to `fileName` (relative names go below the engine's writable directory),
    // creating missing directories. Returns true only when the file was opened, every byte written and
    // the file closed cleanly. `unused` is ignored. Any thread once the engine's paths are set.
    static bool WriteDataToFile(const char* fileName, const void* data, size_t size, const char* unused);

    IDataProviderDelegate* m_delegate = nullptr;
    std::array<bool, 3> m_flags{};  // not used
    CThread* m_worker = nullptr;
    std::vector<DownloadTask*> m_pending;
    std::array<std::string, 4> m_texts;  // not used

private:
    void HandleMessage(const ThreadMsg& message);
};

// The provider created at launch.
extern DataProvider* g_dataProvider;
