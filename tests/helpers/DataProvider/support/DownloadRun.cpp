// Stepping a data provider until a request has finished.
#include "tests/helpers/DataProvider/support/DownloadRun.h"

#include <chrono>
#include <thread>

namespace tovo::test {

// Drives one request to its end: runDownload registers a callback and a listener, and pumpUntil
// keeps calling OnUpdate until the callback has counted a final call. The callback tells progress
// from the end by the flag the listener sets. The condition is checked once more after the
// deadline, so a last-moment finish still counts.
bool pumpUntil(DataProvider& provider, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        provider.OnUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

DownloadRecord runDownload(DataProvider& provider, const std::string& url, const char* path, bool resume,
                           const std::function<void(DownloadTask&)>& prepare, unsigned connectTimeout) {
    DownloadRecord record;
    FinishedFlag finished;
    DownloadTask* task = provider.GetAsset(
        url, path, resume,
        [&record, &finished](DownloadTask* t, int value) {
            if (!finished.finished()) {
                record.percents.push_back(value);
                return;
            }
            ++record.finalCalls;
            record.finalStatus = t->m_status;
            record.finalArgument = value;
            record.resumeOffset = t->m_resumeOffset;
            record.response = t->m_response;
            record.writeError = t->m_writeError;
        },
        connectTimeout);
    // Must be attached before the first OnUpdate: without the flag the final call would be stored
    // as a percentage and the wait would run its full minute.
    task->m_listener = &finished;
    if (prepare) {
        prepare(*task);
    }
    record.finished = pumpUntil(provider, [&record] { return record.finalCalls > 0; });
    // One more step: a second final call would show up here.
    provider.OnUpdate();
    return record;
}

}  // namespace tovo::test
