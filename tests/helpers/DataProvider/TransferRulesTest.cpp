// When a finished transfer counts as a successful download, case by case: the outcomes a real server
// seldom produces (a range error answered with 416, an unreadable status) included.
#include <gtest/gtest.h>

#include "helpers/DataProvider/TransferRules.h"

// Runs a table of transfer outcomes through TransferSucceeded and compares each answer with the
// expected one. The rows pin that 200, 206 and 416 pass with CURLE_OK, that CURLE_RANGE_ERROR
// passes with 416 but not with 200, and that a write error or an unreadable status fails the
// download.
TEST(TransferRules, SuccessNeedsAGoodAnswerAndEveryBlockStored) {
    const struct {
        const char* name;
        CURLcode result;
        // The rows with false still carry 200 or 416, so this flag is what must fail them.
        bool codeRead;
        long responseCode;
        // Separate from result, since a block can be lost while the transfer itself reports
        // CURLE_OK.
        bool writeError;
        bool succeeded;
    } cases[] = {
        {"whole body", CURLE_OK, true, 200, false, true},
        {"the rest of a resumed file", CURLE_OK, true, 206, false, true},
        {"resumed past a complete file", CURLE_OK, true, 416, false, true},
        {"range error answered with 416", CURLE_RANGE_ERROR, true, 416, false, true},
        {"range error answered with the whole body", CURLE_RANGE_ERROR, true, 200, false, false},
        {"a block could not be stored", CURLE_OK, true, 200, true, false},
        {"the write error also aborted the transfer", CURLE_WRITE_ERROR, true, 200, true, false},
        {"redirect not followed", CURLE_OK, true, 302, false, false},
        {"not found", CURLE_OK, true, 404, false, false},
        {"server error", CURLE_OK, true, 500, false, false},
        {"dropped in the body", CURLE_PARTIAL_FILE, true, 200, false, false},
        {"no connection", CURLE_COULDNT_CONNECT, true, 0, false, false},
        {"status unreadable", CURLE_OK, false, 200, false, false},
        {"status unreadable after a range error", CURLE_RANGE_ERROR, false, 416, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(transfer_rules::TransferSucceeded(c.result, c.codeRead, c.responseCode, c.writeError),
                  c.succeeded)
            << c.name;
    }
}
