// Runs one request through a data provider, stepping its dispatch like a frame loop until the final
// callback, and records what the requester was told.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "helpers/DataProvider/DataProvider.h"

namespace tovo::test {

struct DownloadRecord {
    bool finished = false;  // the final call came before the time limit
    int finalStatus = -99;  // status seen by the final call
    int finalCalls = 0;
    int finalArgument = -1;
    std::vector<int> percents;  // progress calls (status 0) in order
    unsigned resumeOffset = 0;
    std::string response;     // body of a download into memory
    bool writeError = false;  // a block could not be stored
};

// Tells a request's final call from its progress calls. The task's status cannot: the worker may finish
// while a progress call runs, so a progress call can read the final status. The provider calls the
// listener when it handles the task's TaskDone message, right before the final call.
class FinishedFlag final : public IDownloadTaskListener {
public:
    void OnDownloadTaskFinished(DownloadTask*) override { m_finished = true; }
    bool finished() const { return m_finished; }

private:
    bool m_finished = false;
};

// `path` null: into memory. `prepare` may adjust the task before it is handed to the worker; the task's
// listener is the record's own.
DownloadRecord runDownload(DataProvider& provider, const std::string& url, const char* path, bool resume,
                           const std::function<void(DownloadTask&)>& prepare = {},
                           unsigned connectTimeout = 0);

// Steps the dispatch until `done` holds or about a minute has passed; returns `done()`.
bool pumpUntil(DataProvider& provider, const std::function<bool()>& done);

}  // namespace tovo::test
