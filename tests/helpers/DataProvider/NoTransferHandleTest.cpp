// A download whose transfer handle cannot be created: linked with the library's handle constructor
// wrapped (-Wl,--wrap=curl_easy_init) to fail, as it does when the library cannot allocate.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <filesystem>

#include "engine/base/Log.h"
#include "helpers/DataProvider/DataProvider.h"
#include "tests/helpers/DataProvider/support/DownloadRun.h"
#include "tests/helpers/DataProvider/support/FaultServer.h"
#include "tests/support/TempDir.h"

extern "C" CURL* __wrap_curl_easy_init() {
    return nullptr;
}

TEST(NoTransferHandle, TheTaskEndsWithItsStatusBeforeAnyRequestOrFile) {
    tovo::test::TempDir temp;
    tovo::test::FaultServer server{std::string(100, 'x')};
    ASSERT_TRUE(server.running());
    DataProvider provider;
    const std::string path = temp.file("never.bin");
    const std::string url = server.url("/full");
    eng::LogCapture log;
    const tovo::test::DownloadRecord record = tovo::test::runDownload(provider, url, path.c_str(), false);
    ASSERT_TRUE(record.finished);
    EXPECT_EQ(record.finalStatus, DownloadTask::kStatusHandleFailed);
    EXPECT_EQ(record.finalCalls, 1);
    EXPECT_TRUE(record.percents.empty());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(log.count(url), 1u);
}
