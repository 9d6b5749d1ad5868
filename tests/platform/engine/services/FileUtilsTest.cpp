/*
 * Exercises file lookup against a small tree built in a temporary directory. The file utilities
 * are one shared instance, so the fixture saves its root and search paths, points it at the tree
 * and restores both afterwards. Tests then add search paths and read by name, telling files of the
 * same name apart by their content.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"
#include "tests/support/TempDir.h"

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = fu->getSearchPaths();
        savedRoot = fu->getResourceRoot();
        fu->setResourceRoot(dir.path().string());
        // The empty entry stands for the resource root itself, so names are first tried directly
        // below it.
        fu->setSearchPaths({""});
        dir.write("res/a.txt", "root-res-a");
        dir.write("res/sound/b.ogg", "sound-b");
        dir.write("res/music/b.ogg", "music-b");
        dir.write("c.txt", "root-c");
    }
    void TearDown() override {
        fu->setSearchPaths(saved);
        fu->setResourceRoot(savedRoot);
    }
    eng::FileUtils* fu = eng::FileUtils::getInstance();
    tovo::test::TempDir dir;
    std::vector<std::string> saved;
    std::string savedRoot;
};

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrder) {
    for (const char* p : {"res", "res/sound", "res/music"}) fu->addSearchPath(p);
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"c.txt", "root-c"},                 // the root itself comes first
        {"res/a.txt", "root-res-a"},         // a path below the root
        {"a.txt", "root-res-a"},             // found through "res"
        {"b.ogg", "sound-b"},                // "res/sound" is before "res/music"
        {"missing.txt", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(fu->getDataFromFile(c.name), c.expected) << c.name;

    // With true the path goes to the front, even though it is already in the list, so the music
    // copy now wins.
    fu->addSearchPath("res/music", true);
    EXPECT_EQ(fu->getDataFromFile("b.ogg"), "music-b");
}

TEST_F(FileUtilsTest, MissingFileGivesEmptyBytesAndOneLogLine) {
    eng::LogCapture log;
    EXPECT_TRUE(fu->getDataFromFile("nope/none.bin").empty());
    EXPECT_FALSE(fu->isFileExist("nope/none.bin"));
    // One line for two calls: the failed read logs, the existence check stays silent.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("nope/none.bin"));
    // A directory is not a file.
    EXPECT_TRUE(fu->getDataFromFile("res").empty());
}

TEST_F(FileUtilsTest, AbsolutePathsAndBinaryContent) {
    // The explicit length of 4 keeps the bytes after the embedded zero, which a plain literal
    // would cut off.
    const std::string bytes("a\0b\xff", 4);
    const std::string path = dir.write("bin/x.bin", bytes);
    EXPECT_EQ(fu->getDataFromFile(path), bytes);
    EXPECT_EQ(fu->fullPathForFilename(path), path);
}

TEST_F(FileUtilsTest, AFullPathFromARelativeRootCanBeReadBack) {
    // Callers look a name up and then read the full path they were given.
    const std::filesystem::path cwd = std::filesystem::current_path();
    // From the parent directory, the bare name of the temporary directory works as a relative
    // root.
    std::filesystem::current_path(dir.path().parent_path());
    fu->setResourceRoot(dir.path().filename().string());
    fu->addSearchPath("res");
    const std::string full = fu->fullPathForFilename("a.txt");
    EXPECT_EQ(fu->getDataFromFile(full), "root-res-a") << full;
    // The working directory belongs to the whole process, so later tests would inherit it.
    std::filesystem::current_path(cwd);
}

}  // namespace
