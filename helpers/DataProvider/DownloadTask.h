// One HTTP(S) download run on the worker thread: into a local file (optionally continuing a partial
// file, with throttled progress messages) or into memory. Only http and https URLs are fetched.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>

#include "helpers/DataProvider/CThread.h"

class DownloadTask;
struct curl_slist;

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

    // Defaults of the low-speed floor (m_lowSpeedLimit bytes per second over m_lowSpeedTime seconds).
    static constexpr unsigned kDefaultLowSpeedLimit = 100;
    static constexpr unsigned kDefaultLowSpeedTime = 60;
    // Default of m_maxResponseSize.
    static constexpr size_t kDefaultMaxResponseSize = size_t{64} << 20;
    // Interval after which an unchanged percentage may be reported again.
    static constexpr unsigned kProgressRepeatMs = 200;

    // The creator's notification, called on the owning thread: the percentage while the status is
    // kStatusRunning, then 0 once with the final status.
    using Callback = std::function<void(DownloadTask*, int)>;

    DownloadTask() = default;
    ~DownloadTask() = default;

    // Runs the transfer and sets the final status; worker thread. Nothing here throws. A resume that the
    // server refuses with 416 and a total other than the partial file's size deletes the file and
    // downloads it whole.
    void OnRun() override;

    // Transfer-library write callback for file downloads: writes and flushes the block into the
    // task's file (`target` is the task). Returns the bytes written; a short write sets m_writeError,
    // which makes the library abort the transfer.
    static size_t FlushFileBuffer(char* data, size_t size, size_t count, void* target);

    // Transfer-library write callback for memory downloads: appends the block to the task's m_response
    // (`target` is the task). Returns the bytes taken; 0 (which aborts the transfer) when memory runs
    // out or the body would grow past m_maxResponseSize, which also sets m_writeError.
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
    // Low-speed floor: once the request has gone out, a transfer that receives fewer than
    // m_lowSpeedLimit bytes per second over m_lowSpeedTime seconds is abandoned (kStatusTransferFailed,
    // one log line). Connecting is bounded by m_connectTimeout alone. 0 in either turns the floor off.
    unsigned m_lowSpeedLimit = kDefaultLowSpeedLimit;
    unsigned m_lowSpeedTime = kDefaultLowSpeedTime;
    // Largest body of a download into memory: a longer announced length, or a body that grows past
    // it, ends the transfer with m_writeError set and kStatusTransferFailed.
    size_t m_maxResponseSize = kDefaultMaxResponseSize;

private:
    // Opens m_path ("wb", or "ab" past the partial file when resuming); false when it cannot be opened.
    bool OpenLocalFile();
    // The library's periodic transfer callback (at least about once a second, even when nothing
    // arrives): watches for a stall, then reports progress of file downloads. Nonzero aborts.
    static int TransferInfo(void* task, int64_t downloadTotal, int64_t downloadNow, int64_t uploadTotal,
                            int64_t uploadNow);

    // Sets the options of one request on the transfer handle; false (logged) when the scheme
    // restriction cannot be set, and then nothing is fetched.
    bool Configure(void* curl, bool toFile, char* errorText, curl_slist* headers);
    // The library's header callback (`task` is the task): notes the total of a "Content-Range: bytes
    // */TOTAL" answer.
    static size_t HeaderLine(char* data, size_t size, size_t count, void* task);
    // After one attempt: a refused range (416) is only a finished file when the remote file is as long
    // as the partial one; otherwise the file on disk is not the remote file's beginning, so the partial
    // file is deleted and reopened empty, once, for a whole download. Returns kRestart for one more
    // attempt, kDone to finish with this attempt's result, kFileFailed (logged, m_status set) when the
    // emptied file cannot be reopened.
    enum class AfterAttempt { kDone, kRestart, kFileFailed };
    AfterAttempt StartOverAfterRefusedRange(bool succeeded, bool& restarted, bool toFile, long status);
    // The low-speed floor's check for one transfer callback; true when the floor was broken.
    bool TooSlow(int64_t downloadNow);

    // The handle of the running transfer, for the floor's "has the request gone out" check.
    void* m_transfer = nullptr;
    // Low-speed floor: (monotonic milliseconds, bytes received) samples; the front one is the newest
    // that is at least a window old.
    struct SpeedSample {
        int64_t timeMs;
        int64_t bytes;
    };
    std::deque<SpeedSample> m_speedSamples;
    bool m_tooSlow = false;
    bool m_tooLarge = false;
    // TOTAL of the current answer's "Content-Range: bytes */TOTAL"; -1 when it has none.
    int64_t m_unsatisfiedRangeTotal = -1;
};
