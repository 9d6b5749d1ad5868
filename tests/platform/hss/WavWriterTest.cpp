/*
 * Writes WAV files into a temporary directory and compares the sizes in their headers with the
 * bytes that reached the disk. Both tests append one block repeatedly, let the writer go out of
 * scope, and only then read the file back. The first has room for everything, while the second
 * runs into a file size limit part-way.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "hss/backends/WavWriter.h"
#include "tests/support/TempDir.h"

namespace {

uint32_t read32(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

TEST(WavWriter, HeaderStatesWhatTheFileHolds) {
    tovo::test::TempDir dir;
    const std::string path = dir.file("capture.wav");
    const std::vector<int16_t> block(1470, 1234);
    {
        hss::WavWriter writer;
        ASSERT_TRUE(writer.open(path, 44100, 1));
        for (int i = 0; i < 30; ++i) writer.append(block.data(), block.size());
    }
    const std::string bytes = tovo::test::TempDir::read(path);
    ASSERT_EQ(bytes.size(), 44u + 30u * 1470u * 2u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(read32(bytes, 24), 44100u);
    EXPECT_EQ(read32(bytes, 40), bytes.size() - 44);
    EXPECT_EQ(read32(bytes, 4), bytes.size() - 8);
}

TEST(WavWriter, AFailedWriteIsLoggedOnceAndNotCountedInTheHeader) {
    tovo::test::TempDir dir;
    const std::string path = dir.file("capture.wav");
    const std::vector<int16_t> block(1470, -77);
    // A file size limit makes writes past 16 KiB fail with EFBIG (the signal it would raise is ignored).
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    // Lowers only the soft limit; the hard one stays, so the saved value can be restored without
    // privileges.
    rlimit small = saved;
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    eng::LogCapture log;
    {
        hss::WavWriter writer;
        ASSERT_TRUE(writer.open(path, 44100, 1));
        // Each block is 2940 bytes. Five fit after the header, 14744 bytes in all, and the sixth
        // would reach 17684, past the limit of 16384.
        for (int i = 0; i < 20; ++i) writer.append(block.data(), block.size());
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(log.count("writing the capture file"), 1u);
    const std::string bytes = tovo::test::TempDir::read(path);
    ASSERT_LE(bytes.size(), 16u * 1024u);
    EXPECT_EQ(read32(bytes, 40), bytes.size() - 44);
}

}  // namespace
