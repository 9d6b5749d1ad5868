// The download transfer over libcurl's easy interface, its write and progress callbacks.
#include "helpers/DataProvider/DownloadTask.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string_view>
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

bool DownloadTask::Configure(void* handle, bool toFile, char* errorText, curl_slist* headers) {
    CURL* curl = handle;
    curl_easy_setopt(curl, CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_connectTimeout));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Without the scheme restriction a URL could read or write local files: no transfer then.
    if (curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols) != CURLE_OK ||
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols) != CURLE_OK) {
        eng::engineLog("Download %s: the transfer library cannot restrict schemes to %s", m_url.c_str(),
                       kAllowedProtocols);
        return false;
    }
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // The transfer callback runs for memory downloads too, for the low-speed floor; it reports no
    // progress for them.
    m_transfer = curl;
    m_speedSamples.clear();
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &DownloadTask::TransferInfo);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
    m_unsatisfiedRangeTotal = -1;
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &DownloadTask::HeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    if (headers != nullptr) {
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }
    if (toFile) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &DownloadTask::FlushFileBuffer);
    } else {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &DownloadTask::FlushStringBuffer);
        // Refuses an announced length beyond the limit before any of the body is taken.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(std::min<size_t>(m_maxResponseSize, INT64_MAX)));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    if (m_resumeOffset != 0) {
        curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(m_resumeOffset));
    }
    return true;
}

void DownloadTask::OnRun() {
    m_writeError = false;
    m_tooSlow = false;
    m_tooLarge = false;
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
    curl_slist* headers = m_noCache ? curl_slist_append(nullptr, "Cache-Control: no-cache") : nullptr;
    const auto release = [&] {
        curl_easy_cleanup(curl);
        curl_slist_free_all(headers);
        m_transfer = nullptr;
        if (m_file != nullptr) {
            std::fclose(m_file);
            m_file = nullptr;
        }
    };

    char errorText[CURL_ERROR_SIZE] = {};
    CURLcode result = CURLE_OK;
    long responseCode = 0;
    bool succeeded = false;
    for (bool restarted = false;;) {
        if (!Configure(curl, toFile, errorText, headers)) {
            m_status = kStatusHandleFailed;
            release();
            return;
        }
        m_status = kStatusRunning;
        result = curl_easy_perform(curl);
        if (result == CURLE_FILESIZE_EXCEEDED) {
            m_tooLarge = true;
            m_writeError = true;
        }
        const bool codeRead = curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &responseCode) == CURLE_OK;
        succeeded = transfer_rules::TransferSucceeded(result, codeRead, responseCode, m_writeError);
        const AfterAttempt next = StartOverAfterRefusedRange(succeeded, restarted, toFile, responseCode);
        if (next == AfterAttempt::kDone) break;
        if (next == AfterAttempt::kFileFailed) {
            release();
            return;
        }
        curl_easy_reset(curl);
        errorText[0] = '\0';
    }
    release();

    if (!succeeded) {
        if (m_tooSlow) {
            eng::engineLog("Download %s failed: fewer than %u bytes per second for %u s", m_url.c_str(),
                           m_lowSpeedLimit, m_lowSpeedTime);
        } else if (m_tooLarge) {
            eng::engineLog(
                "Download %s failed: the body is larger than %zu bytes, the limit for a download "
                "into memory",
                m_url.c_str(), m_maxResponseSize);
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

bool DownloadTask::TooSlow(int64_t downloadNow) {
    if (m_lowSpeedLimit == 0 || m_lowSpeedTime == 0) {
        return false;
    }
    // Connecting (name look-up, TCP, TLS) is the connection time-out's business: the floor starts
    // once the request has gone out.
    long requestSize = 0;
    if (curl_easy_getinfo(static_cast<CURL*>(m_transfer), CURLINFO_REQUEST_SIZE, &requestSize) != CURLE_OK ||
        requestSize <= 0) {
        m_speedSamples.clear();
        return false;
    }
    // A monotonic clock: setting the wall clock must not fake or hide a slow transfer.
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    const int64_t windowMs = static_cast<int64_t>(m_lowSpeedTime) * 1000;
    // About 16 samples per window keep the check close to a sliding window at a fixed cost.
    const int64_t sampleStepMs = std::max<int64_t>(1, windowMs / 16);
    if (m_speedSamples.empty() || now - m_speedSamples.back().timeMs >= sampleStepMs) {
        try {
            m_speedSamples.push_back({now, downloadNow});
        } catch (const std::bad_alloc&) {
            return false;  // no sample this time; the next call tries again
        }
    }
    while (m_speedSamples.size() >= 2 && now - m_speedSamples[1].timeMs >= windowMs) {
        m_speedSamples.pop_front();
    }
    const SpeedSample& oldest = m_speedSamples.front();
    const int64_t spanMs = now - oldest.timeMs;
    if (spanMs >= windowMs &&
        (downloadNow - oldest.bytes) * 1000 < static_cast<int64_t>(m_lowSpeedLimit) * spanMs) {
        m_tooSlow = true;
        return true;
    }
    return false;
}

int DownloadTask::TransferInfo(void* task, int64_t downloadTotal, int64_t downloadNow, int64_t uploadTotal,
                               int64_t uploadNow) {
    auto* self = static_cast<DownloadTask*>(task);
    if (self->TooSlow(downloadNow)) {
        return 1;
    }
    if (self->m_path.empty()) {
        return 0;
    }
    return DownloadProgress(task, static_cast<double>(downloadTotal), static_cast<double>(downloadNow),
                            static_cast<double>(uploadTotal), static_cast<double>(uploadNow));
}
