// When a finished transfer counts as a successful download; kept apart from the task so that the rules
// can be checked case by case, including outcomes a real server seldom produces.
#pragma once

#include <curl/curl.h>

namespace transfer_rules {

// `result` is what the transfer ended with, `responseCode` the HTTP status (valid only when `codeRead`),
// `writeError` whether a block could not be stored. Success: 200, 206 or 416 (a resumed file that was
// already complete) without a write error, or a range error that the server answered with 416.
inline bool TransferSucceeded(CURLcode result, bool codeRead, long responseCode, bool writeError) {
    if (!codeRead) {
        return false;
    }
    if (result != CURLE_OK) {
        // The server refusing the range past a complete partial file means there is nothing left to get.
        return result == CURLE_RANGE_ERROR && responseCode == 416;
    }
    if (writeError) {
        return false;
    }
    return responseCode == 200 || responseCode == 206 || responseCode == 416;
}

}  // namespace transfer_rules
