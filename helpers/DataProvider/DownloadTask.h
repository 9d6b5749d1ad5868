// One HTTP(S) download run on the worker thread: into a local file (optionally continuing a partial
// file, with throttled progress messages) or into memory. Only http and https URLs are fetched.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "helpers/DataProvider/CThread.h"

class DownloadTask;

// Told on the owning thread that a task has finished, before the task's callback.
class IDownloadTaskListener {
public:
    virtual void OnDownloadTaskFinished(DownloadTask* task) = 0;

protected:
    ~IDownloadTaskListener() = default;
};

class DownloadTask final : public CThreadTask {
public:
    // Kinds of request (m_type).
    static constexpr int kTypePlain = 0;
    static constexpr int kTypeVersionRequest = 11223;    // the body goes to the provider's version check
    static constexpr int kTypeDelegateProgress = 11224;  // the provider forwards progress to its delegate

    // Values of m_status.
    static constexpr int kStatusCreated = -1;
    static constexpr int kStatusRunning = 0;
    static constexpr int kStatusSucceeded = 1;
    static constexpr int kStatusFileFailed = 2;    // the local file could not be opened
    static constexpr int kStatusHandleFailed = 3;  // the transfer handle could not be created
    static constexpr int kStatusTransferFailed = 4;

    // Default of m_stallTimeout: a transfer that receives nothing for this long is abandoned.
    static constexpr unsigned kDefaultStallTimeout = 60;
    // Interval after which an unchanged percentage may be reported again.
    static constexpr unsigned kProgressRepeatMs = 200;

    // The creator's notification, called on the owning thread: the percentage while the status is
    // kStatusRunning, then 0 once with the final status.
    using Callback = std::function<void(DownloadTask*, int)>;

    DownloadTask() = default;
    ~DownloadTask() = default;

    // Runs the transfer and sets the final status; worker thread. Nothing here throws.
    void OnRun() override;

    // Transfer-library write callback for file downloads: writes and flushes the block into the
    // task's file (`target` is the task). Returns the bytes written; a short write sets m_writeError,
    // which makes the library abort the transfer.
    static size_t FlushFileBuffer(char* data, size_t size, size_t count, void* target);

    // Transfer-library write callback for memory downloads: appends the block to the std::string at
    // `target`. Returns the bytes taken (0 when memory runs out, which aborts the transfer).
    static size_t FlushStringBuffer(char* data, size_t size, size_t count, void* target);

    // Progress callback for file downloads (`task` is the task): posts a Progress message with the
    // percentage, counting resumed bytes as done, when it changed or kProgressRepeatMs have passed
    // since the last report. Nothing happens while the total is unknown (0). Upload figures are ignored.
    // Returns 0 (continue).
    static int DownloadProgress(void* task, double downloadTotal, double downloadNow, double uploadTotal,
                                double uploadNow);

    int m_type = kTypePlain;
    IDownloadTaskListener* m_listener = nullptr;
    // Written on the worker, read by the owning thread while handling Progress messages.
    std::atomic<int> m_status{kStatusCreated};
    std::string m_url;
    std::string m_path;              // empty: the body goes into m_response
    std::string m_extra;             // a further request string, always empty
    unsigned m_connectTimeout = 20;  // seconds
    bool m_resume = false;
    bool m_noCache = false;  // send "Cache-Control: no-cache"
    FILE* m_file = nullptr;
    bool m_writeError = false;
    std::string m_response;
    unsigned m_resumeOffset = 0;
    unsigned m_nextProgressTime = 0;  // low 32 bits of the millisecond clock
    int m_lastPercent = -1;
    Callback m_callback;
    // Seconds without a received byte after which the transfer is abandoned (the connection time-out
    // covers only connecting); 0 waits for ever.
    unsigned m_stallTimeout = kDefaultStallTimeout;

private:
    // Opens m_path ("wb", or "ab" past the partial file when resuming); false when it cannot be opened.
    bool OpenLocalFile();
    // The library's periodic transfer callback (at least about once a second, even when nothing
    // arrives): watches for a stall, then reports progress of file downloads. Nonzero aborts.
    static int TransferInfo(void* task, int64_t downloadTotal, int64_t downloadNow, int64_t uploadTotal,
                            int64_t uploadNow);

    // Stall watch: the amount received at the last change and the monotonic milliseconds then.
    int64_t m_receivedAtLastChange = -1;
    int64_t m_lastChangeTime = 0;
    bool m_stalled = false;
};
