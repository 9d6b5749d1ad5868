// The download transfer in a browser: the page's fetch, run synchronously on the worker thread (a
// browser gives a page no sockets). The same statuses as the desktop's transfer: 200, 206 and 416 (a
// resumed file already complete) succeed; a refused range with a total other than the partial file's
// size starts the file over once.
#include <emscripten/fetch.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "helpers/DataProvider/DownloadTask.h"

namespace {

// A 416 counts as success here, yet OnRun never stores its body and still passes the status to
// StartOverAfterRefusedRange. Status 0, which means no answer arrived, counts as a failure.
bool StatusSucceeded(unsigned short status) {
    return status == 200 || status == 206 || status == 416;
}

}  // namespace

void DownloadTask::OnRun() {
    m_writeError = false;
    m_tooSlow = false;
    m_tooLarge = false;
    if (m_url.rfind("http://", 0) != 0 && m_url.rfind("https://", 0) != 0) {
        eng::engineLog("Download %s failed: only http and https addresses are fetched", m_url.c_str());
        m_status = kStatusTransferFailed;
        return;
    }
    const bool toFile = !m_path.empty();
    if (toFile && !OpenLocalFile()) {
        eng::engineLog("Download %s: cannot open %s", m_url.c_str(), m_path.c_str());
        m_status = kStatusFileFailed;
        return;
    }
    unsigned short status = 0;
    bool succeeded = false;
    // Each pass sends one complete request. The loop has no condition of its own: it ends when
    // StartOverAfterRefusedRange answers kDone, or by a return, and `restarted` lives outside the
    // body so that it survives from one pass to the next.
    for (bool restarted = false;;) {
        // Built anew on each pass because the offset may differ after a restart. An offset of 1000
        // gives "bytes=1000-", that is, from byte 1000 to the end. The header list keeps only a
        // pointer to this text, so the string must outlive the fetch.
        const std::string range = "bytes=" + std::to_string(m_resumeOffset) + "-";
        std::vector<const char*> headers;
        if (toFile && m_resumeOffset != 0) headers.insert(headers.end(), {"Range", range.c_str()});
        if (m_noCache) headers.insert(headers.end(), {"Cache-Control", "no-cache"});
        // The list alternates names and values, and this null pointer marks its end.
        headers.push_back(nullptr);

        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, "GET");
        // The synchronous flag makes the call return only when the request has ended, so the
        // status and the whole body can be read straight after it.
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_SYNCHRONOUS;
        attr.requestHeaders = headers.data();
        // The page's fetch has no connection phase of its own: the time-out bounds the whole request.
        attr.timeoutMSecs = m_connectTimeout * 1000u;
        m_status = kStatusRunning;
        emscripten_fetch_t* fetch = emscripten_fetch(&attr, m_url.c_str());
        if (fetch == nullptr) {
            eng::engineLog("Download %s: cannot create a transfer handle", m_url.c_str());
            m_status = kStatusHandleFailed;
            if (m_file != nullptr) std::fclose(m_file);
            m_file = nullptr;
            return;
        }
        status = fetch->status;
        // Reset on each pass, so that a total left by an earlier attempt is not taken for this
        // one's.
        m_unsatisfiedRangeTotal = -1;
        if (const size_t length = emscripten_fetch_get_response_headers_length(fetch); length > 0) {
            std::string text(length + 1, '\0');
            emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
            // Hands HeaderLine one line at a time without its newline. For "A: 1\nB: 2\n" (length
            // 10) the passes cover 0 to 4 and 5 to 9, then begin is 10 and the loop ends.
            for (size_t begin = 0; begin < length;) {
                size_t end = text.find('\n', begin);
                // A last line without a newline ends at `length`, which keeps the extra terminator
                // byte of `text` out of it.
                if (end == std::string::npos || end > length) end = length;
                HeaderLine(text.data() + begin, 1, end - begin, this);
                begin = end + 1;
            }
        }
        const auto bytes = static_cast<size_t>(fetch->numBytes);
        // The body of a 416 describes the refusal and is not file content; stored, it would
        // corrupt the partial file.
        if (StatusSucceeded(status) && status != 416 && bytes > 0) {
            char* data = const_cast<char*>(fetch->data);
            const size_t taken =
                toFile ? FlushFileBuffer(data, 1, bytes, this) : FlushStringBuffer(data, 1, bytes, this);
            // Taking fewer bytes than offered fails the attempt even when the status is 200.
            if (taken < bytes) m_writeError = true;
            if (toFile && !m_writeError)
                DownloadProgress(this, static_cast<double>(bytes), static_cast<double>(bytes), 0.0, 0.0);
        }
        // Closing frees the body and the headers, so every read of `fetch` comes before this line;
        // `status` was copied for the uses below.
        emscripten_fetch_close(fetch);
        succeeded = StatusSucceeded(status) && !m_writeError;
        const AfterAttempt next = StartOverAfterRefusedRange(succeeded, restarted, toFile, status);
        if (next == AfterAttempt::kDone) break;
        if (next == AfterAttempt::kFileFailed) return;
    }
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!succeeded) {
        if (m_tooLarge) {
            eng::engineLog(
                "Download %s failed: the body is larger than %zu bytes, the limit for a download "
                "into memory",
                m_url.c_str(), m_maxResponseSize);
        } else if (status == 0) {
            eng::engineLog("Download %s failed: no answer (network error or time-out)", m_url.c_str());
        } else {
            eng::engineLog("Download %s failed: HTTP %u%s", m_url.c_str(), static_cast<unsigned>(status),
                           m_writeError ? " (short write)" : "");
        }
        // A failed resume removes the partial file, so its bytes are not continued again. It must
        // follow the fclose above.
        if (toFile && m_resumeOffset != 0) std::remove(m_path.c_str());
    }
    m_status = succeeded ? kStatusSucceeded : kStatusTransferFailed;
}
