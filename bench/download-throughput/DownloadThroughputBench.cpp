// Download throughput of a 256 MB file from a private nginx on loopback into a local file, as a ratio
// to the curl command's throughput on the same file in the same run.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "helpers/DataProvider/DataProvider.h"
#include "support/Figure.h"
#include "tests/helpers/DataProvider/support/LocalNginx.h"
#include "tests/support/Process.h"

namespace {

constexpr std::uintmax_t kFileSize = 256ull * 1024 * 1024;
constexpr int kRuns = 5;

// Seconds for the curl command to fetch `url` into `out`.
double curlSeconds(const std::string& url, const std::string& out, const std::string& log) {
    const auto start = std::chrono::steady_clock::now();
    const int status =
        tovo::test::runProcess({{"/usr/bin/curl", "-s", "-f", "-o", out, url}, {}, log, {}, true});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status == 0 ? seconds : -1.0;
}

// Seconds for a download task to fetch `url` into `out`, the provider stepped every millisecond.
double taskSeconds(DataProvider& provider, const std::string& url, const std::string& out) {
    int status = -99;
    const auto start = std::chrono::steady_clock::now();
    provider.GetAsset(url, out.c_str(), false, [&status](DownloadTask* task, int) {
        if (task->m_status != DownloadTask::kStatusRunning) {
            status = task->m_status;
        }
    });
    while (status == -99) {
        provider.OnUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status == DownloadTask::kStatusSucceeded ? seconds : -1.0;
}

}  // namespace

int main() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tovo-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "cannot make a temporary directory\n");
        return 1;
    }
    const std::filesystem::path dir = pattern;
    int result = 1;
    {
        tovo::test::LocalNginx nginx(dir / "server");
        // A sparse file: made at once, and read back by the server as fast as the page cache allows.
        const std::filesystem::path big = nginx.docRoot() / "big.bin";
        std::ofstream(big).close();
        std::filesystem::resize_file(big, kFileSize);
        const std::string out = (dir / "out.bin").string();
        const std::string log = (dir / "curl.log").string();
        if (!nginx.running()) {
            std::fprintf(stderr, "%s\n", nginx.error().c_str());
        } else {
            DataProvider provider;
            std::vector<double> curlTimes;
            std::vector<double> taskTimes;
            bool failed = false;
            for (int run = 0; run < kRuns && !failed; ++run) {
                const double c = curlSeconds(nginx.url("big.bin"), out, log);
                std::filesystem::remove(out);
                const double t = taskSeconds(provider, nginx.url("big.bin"), out);
                failed = c < 0 || t < 0 || std::filesystem::file_size(out) != kFileSize;
                std::filesystem::remove(out);
                curlTimes.push_back(c);
                taskTimes.push_back(t);
            }
            if (failed) {
                std::fprintf(stderr, "a download failed\n");
            } else {
                tovo::bench::printFigure("download-throughput",
                                         tovo::bench::medianOf(curlTimes) / tovo::bench::medianOf(taskTimes),
                                         "x curl", ">=", 0.9);
                result = 0;
            }
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return result;
}
