// The download transfer over libcurl's easy interface, its write and progress callbacks.
#include "helpers/DataProvider/DownloadTask.h"

#include <curl/curl.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <new>
#include <type_traits>

#include "engine/base/Log.h"
#include "helpers/DataProvider/TransferRules.h"
#include "helpers/svh-utils/UtilsGeneric.h"

namespace {

// Receive buffer handed to the library: bigger blocks mean fewer write-and-flush calls per megabyte.
constexpr long kReceiveBufferSize = 256 * 1024;
// Only these schemes are fetched, for the first request and for any redirect.
constexpr const char* kAllowedProtocols = "http,https";

static_assert(std::is_same_v<curl_off_t, int64_t>, "TransferInfo must match the library's callback type");

}  // namespace

bool DownloadTask::OpenLocalFile() {
    const char* mode = "wb";
    if (m_resume) {
        if (FILE* partial = std::fopen(m_path.c_str(), "rb")) {
            if (std::fseek(partial, 0, SEEK_END) == 0) {
                const long size = std::ftell(partial);
                if (size >= 0 && static_cast<unsigned long>(size) <= UINT_MAX) {
                    m_resumeOffset = static_cast<unsigned>(size);
                    mode = "ab";
                } else {
                    // The offset is kept in 32 bits: a larger partial file could only resume at a wrong
                    // place, so the download starts over.
                    eng::engineLog("Download %s: partial file %s too large to resume, starting over",
                                   m_url.c_str(), m_path.c_str());
                }
            }
            std::fclose(partial);
        }
    }
    m_file = std::fopen(m_path.c_str(), mode);
    return m_file != nullptr;
}

void DownloadTask::OnRun() {
    m_writeError = false;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        eng::engineLog("Download %s: cannot create a transfer handle", m_url.c_str());
        m_status = kStatusHandleFailed;
        return;
    }
    const bool toFile = !m_path.empty();
    if (toFile && !OpenLocalFile()) {
        eng::engineLog("Download %s: cannot open %s", m_url.c_str(), m_path.c_str());
        m_status = kStatusFileFailed;
        curl_easy_cleanup(curl);
        return;
    }

    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_connectTimeout));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Without the scheme restriction a URL could read or write local files: no transfer then.
    if (curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols) != CURLE_OK ||
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols) != CURLE_OK) {
        eng::engineLog("Download %s: the transfer library cannot restrict schemes to %s", m_url.c_str(),
                       kAllowedProtocols);
        m_status = kStatusHandleFailed;
        curl_easy_cleanup(curl);
        if (m_file != nullptr) {
            std::fclose(m_file);
            m_file = nullptr;
        }
        return;
    }
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // The transfer callback runs for memory downloads too, for the stall watch; it reports no progress.
    m_stalled = false;
    m_receivedAtLastChange = -1;
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &DownloadTask::TransferInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    curl_slist* headers = nullptr;
    if (m_noCache) {
        headers = curl_slist_append(headers, "Cache-Control: no-cache");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }
    if (toFile) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &DownloadTask::FlushFileBuffer);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    } else {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &DownloadTask::FlushStringBuffer);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &m_response);
    }
    if (m_resumeOffset != 0) {
        curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(m_resumeOffset));
    }

    m_status = kStatusRunning;
    const CURLcode result = curl_easy_perform(curl);
    long responseCode = 0;
    const bool codeRead = curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &responseCode) == CURLE_OK;
    const bool succeeded = transfer_rules::TransferSucceeded(result, codeRead, responseCode, m_writeError);

    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }

    if (!succeeded) {
        if (m_stalled) {
            eng::engineLog("Download %s failed: nothing received for %u s", m_url.c_str(), m_stallTimeout);
        } else if (result != CURLE_OK) {
            eng::engineLog("Download %s failed: %s", m_url.c_str(),
                           errorText[0] != '\0' ? errorText : curl_easy_strerror(result));
        } else {
            eng::engineLog("Download %s failed: HTTP %ld%s", m_url.c_str(), responseCode,
                           m_writeError ? " (short write)" : "");
        }
        // A resumed file that could not be completed may be inconsistent: the next attempt starts over.
        if (toFile && m_resumeOffset != 0) {
            std::remove(m_path.c_str());
        }
    }
    m_status = succeeded ? kStatusSucceeded : kStatusTransferFailed;
}

int DownloadTask::TransferInfo(void* task, int64_t downloadTotal, int64_t downloadNow, int64_t uploadTotal,
                               int64_t uploadNow) {
    auto* self = static_cast<DownloadTask*>(task);
    if (self->m_stallTimeout != 0) {
        // A monotonic clock: setting the wall clock must not fake or hide a stall.
        const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
        if (downloadNow != self->m_receivedAtLastChange) {
            self->m_receivedAtLastChange = downloadNow;
            self->m_lastChangeTime = now;
        } else if (now - self->m_lastChangeTime >= static_cast<int64_t>(self->m_stallTimeout) * 1000) {
            self->m_stalled = true;
            return 1;
        }
    }
    if (self->m_path.empty()) {
        return 0;
    }
    return DownloadProgress(task, static_cast<double>(downloadTotal), static_cast<double>(downloadNow),
                            static_cast<double>(uploadTotal), static_cast<double>(uploadNow));
}

size_t DownloadTask::FlushFileBuffer(char* data, size_t size, size_t count, void* target) {
    auto* task = static_cast<DownloadTask*>(target);
    const size_t bytes = size * count;
    size_t written = std::fwrite(data, 1, bytes, task->m_file);
    if (std::fflush(task->m_file) != 0) {
        written = 0;
    }
    if (written < bytes) {
        task->m_writeError = true;
    }
    return written;
}

size_t DownloadTask::FlushStringBuffer(char* data, size_t size, size_t count, void* target) {
    const size_t bytes = size * count;
    try {
        static_cast<std::string*>(target)->append(data, bytes);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return bytes;
}

int DownloadTask::DownloadProgress(void* task, double downloadTotal, double downloadNow,
                                   double /*uploadTotal*/, double /*uploadNow*/) {
    if (downloadTotal == 0.0) {
        return 0;
    }
    auto* self = static_cast<DownloadTask*>(task);
    const auto now = static_cast<unsigned>(UtilsGeneric::TimeInMilliseconds());
    const double done = static_cast<double>(self->m_resumeOffset) + downloadNow;
    const double total = static_cast<double>(self->m_resumeOffset) + downloadTotal;
    const int percent = static_cast<int>(done / total * 100.0);
    // The clock is kept in 32 bits: compare through the signed difference so a wrap does not matter.
    const bool repeatDue = static_cast<int32_t>(now - self->m_nextProgressTime) >= 0;
    if (percent != self->m_lastPercent || repeatDue) {
        self->m_lastPercent = percent;
        self->m_nextProgressTime = now + kProgressRepeatMs;
        if (self->m_thread != nullptr) {
            try {
                self->m_thread->PostMessage(ThreadMsg::Progress, self,
                                            reinterpret_cast<void*>(static_cast<intptr_t>(percent)));
            } catch (const std::bad_alloc&) {
                // A progress report lost to exhausted memory is not worth ending the transfer for.
            }
        }
    }
    return 0;
}
