// The data provider's file and text helpers: names, directory trees, whole-file writes, durations.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"
#include "helpers/DataProvider/DataHelpers.h"
#include "helpers/DataProvider/DataProvider.h"
#include "tests/support/TempDir.h"

using tovo::test::TempDir;

namespace {

// The two helpers treat separators differently. FixFileName turns backslashes into slashes, while
// GetPathFromFileName cuts at the last forward slash and returns a name without one whole. So
// "a\\b\\c.txt" comes back unchanged as its own folder, just like "plain", and "trailing/" loses
// nothing but its slash.
TEST(DataProviderFiles, FileNamesAndTheirFolders) {
    const struct {
        const char* name;
        const char* fixed;
        const char* folder;
    } cases[] = {
        {"a\\b\\c.txt", "a/b/c.txt", "a\\b\\c.txt"}, {"dir/sub/file", "dir/sub/file", "dir/sub"},
        {"/abs/file", "/abs/file", "/abs"},          {"plain", "plain", "plain"},
        {"trailing/", "trailing/", "trailing"},      {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FixFileName(c.name), c.fixed);
        EXPECT_EQ(GetPathFromFileName(c.name), c.folder);
    }
}

// Each side of the dash is read by itself, with m multiplying the number before it by 60:
// "1m30-2m" gives 1 * 60 + 30 = 90 and 2 * 60 = 120. Text without a dash fills both ends with the
// same value. A false result does not mean untouched outputs: "1-2-3" fails on its second dash
// after 1 and 2 have been stored, whereas empty and null text store nothing.
TEST(DataProviderFiles, DurationsAndRanges) {
    constexpr int kMax = std::numeric_limits<int>::max();
    const struct {
        const char* text;
        bool result;
        int min, max;  // -1: left as it was
        // Rows that leave this out demand a silent parse. The last row also shows that the ends
        // are not put in order: the minimum is held at kMax while the maximum is 5.
        size_t logLines = 0;
    } cases[] = {
        {"1m30-2m", true, 90, 120},
        {"45", true, 45, 45},
        {"30", true, 30, 30},
        {"2m", true, 120, 120},
        {"1m30", true, 90, 90},
        {"10-1m", true, 10, 60},
        {"m30", true, 0, 0},
        {"1-2-3", false, 1, 2},
        {"", false, -1, -1},
        {nullptr, false, -1, -1},
        // Too large for an int: held at the limit, told once per piece, never wrapped.
        {"40000000m", true, kMax, kMax, 1},
        {"99999999999", true, kMax, kMax, 1},
        {"1m99999999999999999999999-5", true, kMax, 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        eng::LogCapture log;
        // No row parses to -1, so finding it afterwards proves that the function did not write to
        // the output.
        int min = -1;
        int max = -1;
        EXPECT_EQ(StringToValueMinMax(c.text, min, max), c.result);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
        EXPECT_EQ(log.lines().size(), c.logLines);
    }
}

TEST(DataProviderFiles, CreateDirTreeMakesEveryMissingFolder) {
    TempDir temp;
    // The working directory belongs to the whole process, so it is saved here and put back below.
    // The checks in between are EXPECT, since a failing ASSERT would return early and leave later
    // tests in the temporary folder.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(temp.path());
    EXPECT_TRUE(DataProvider::CreateDirTree("a\\b\\c"));
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "a/b/c"));
    EXPECT_TRUE(DataProvider::CreateDirTree("a/b/d/e")) << "existing folders are kept";
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "a/b/d/e"));
    std::filesystem::current_path(previous);

    EXPECT_TRUE(DataProvider::CreateDirTree((temp.path() / "x/y").c_str())) << "absolute path";
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "x/y"));
    // A regular file stands where a folder would be needed, which fails even for a privileged
    // user.
    const std::string blocker = temp.write("file", "x");
    EXPECT_FALSE(DataProvider::CreateDirTree((blocker + "/below").c_str()));
}

TEST(DataProviderFiles, WriteDataToFileSaysWhetherTheBytesReachedTheFile) {
    TempDir temp;
    // Relative targets resolve against this folder, so it has to be set before the loop:
    // "saves/slot.bin" must turn up as data/saves/slot.bin.
    eng::FileUtils::getInstance()->setWritablePath(temp.file("data"));
    const std::string blocker = temp.write("plain", "x");
    const std::string bytes = "payload";
    const struct {
        const char* name;
        std::string target;
        const void* data;
        size_t size;
        bool result;
        // An empty optional skips the content check, while one holding "" still demands an empty
        // file, as in the null data row, where the size of 5 is ignored.
        std::optional<std::string> stored;  // checked at `where` when set
        std::string where;
    } cases[] = {
        {"absolute path", temp.file("out.bin"), bytes.data(), bytes.size(), true, bytes,
         temp.file("out.bin")},
        {"missing folders are made", temp.file("new/deep/out.bin"), bytes.data(), bytes.size(), true, bytes,
         temp.file("new/deep/out.bin")},
        {"relative to the data folder", "saves/slot.bin", bytes.data(), bytes.size(), true, bytes,
         temp.file("data/saves/slot.bin")},
        {"no data makes an empty file", temp.file("empty.bin"), nullptr, 5, true, "", temp.file("empty.bin")},
        {"a full device", "/dev/full", bytes.data(), bytes.size(), false, std::nullopt, ""},
        {"below a regular file", blocker + "/x.bin", bytes.data(), bytes.size(), false, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // /dev/full opens normally and refuses the bytes when they are written out. Seven bytes
        // fit a stream's buffer, so a writer that ignored the result of its flush or close could
        // report true here.
        EXPECT_EQ(DataProvider::WriteDataToFile(c.target.c_str(), c.data, c.size, nullptr), c.result);
        if (c.stored) {
            EXPECT_EQ(TempDir::read(c.where), *c.stored);
        }
    }
}

}  // namespace
