// The parts of a download that do not depend on the transfer library: the local file, the received
// blocks written to the file or kept in memory, the progress reports and the refused range's header.
#include <strings.h>

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string_view>

#include "engine/base/Log.h"
#include "helpers/DataProvider/DownloadTask.h"
#include "helpers/svh-utils/UtilsGeneric.h"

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

DownloadTask::AfterAttempt DownloadTask::StartOverAfterRefusedRange(bool succeeded, bool& restarted,
                                                                    bool toFile, long status) {
    if (!succeeded || restarted || !toFile || m_resumeOffset == 0 || status != 416 ||
        m_unsatisfiedRangeTotal < 0 || m_unsatisfiedRangeTotal == static_cast<int64_t>(m_resumeOffset)) {
        return AfterAttempt::kDone;
    }
    eng::engineLog("Download %s: partial file %s has %u bytes but the remote file %lld, starting over",
                   m_url.c_str(), m_path.c_str(), m_resumeOffset,
                   static_cast<long long>(m_unsatisfiedRangeTotal));
    restarted = true;
    m_resumeOffset = 0;
    std::fclose(m_file);
    std::remove(m_path.c_str());
    m_file = std::fopen(m_path.c_str(), "wb");
    if (m_file == nullptr) {
        eng::engineLog("Download %s: cannot open %s", m_url.c_str(), m_path.c_str());
        m_status = kStatusFileFailed;
        return AfterAttempt::kFileFailed;
    }
    return AfterAttempt::kRestart;
}

size_t DownloadTask::HeaderLine(char* data, size_t size, size_t count, void* task) {
    auto* self = static_cast<DownloadTask*>(task);
    const size_t bytes = size * count;
    const std::string_view line(data, bytes);
    constexpr std::string_view kField = "content-range:";
    if (line.substr(0, 5) == "HTTP/") {
        self->m_unsatisfiedRangeTotal = -1;  // a new answer (after an interim one)
    } else if (line.size() > kField.size() && strncasecmp(data, kField.data(), kField.size()) == 0) {
        // "Content-Range: bytes */TOTAL", the form of a refused range. Parsed in place: nothing here may
        // allocate or throw.
        std::string_view rest = line.substr(kField.size());
        const auto skipBlanks = [&rest] {
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        };
        skipBlanks();
        constexpr std::string_view kUnit = "bytes";
        if (rest.size() > kUnit.size() && strncasecmp(rest.data(), kUnit.data(), kUnit.size()) == 0) {
            rest.remove_prefix(kUnit.size());
            skipBlanks();
            int64_t total = -1;
            if (rest.substr(0, 2) == "*/" &&
                std::from_chars(rest.data() + 2, rest.data() + rest.size(), total).ec == std::errc()) {
                self->m_unsatisfiedRangeTotal = total;
            }
        }
    }
    return bytes;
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
    auto* task = static_cast<DownloadTask*>(target);
    const size_t bytes = size * count;
    if (bytes > task->m_maxResponseSize || task->m_response.size() > task->m_maxResponseSize - bytes) {
        task->m_tooLarge = true;
        task->m_writeError = true;
        return 0;
    }
    try {
        task->m_response.append(data, bytes);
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
