/*
 * Checks the settings store against real files in a temporary directory: typed values across a
 * reload, when writes reach the disk, corrupt input and a failed flush. The store is a
 * process-wide singleton, so each test reaches it through the fixture's `open()`, which sets the
 * path and thereby has the store replaced. Calling `open()` again is how a test reads back what
 * the file really holds. Trace and log captures count the writes, flushes and complaints in
 * between.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/services/UserDefault.h"
#include "support/TempDir.h"

namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    // The path is set before the instance is fetched, so that the store loads from this test's
    // file. Pointers from an earlier call should not be used after the next one.
    eng::UserDefault* open() {
        eng::UserDefault::setFilePath(path);
        return eng::UserDefault::getInstance();
    }
    // Moves the singleton off this test's file while `dir` still exists; gtest destroys the
    // fixture's members only after TearDown().
    void TearDown() override { eng::UserDefault::setFilePath(dir.file("unused.json")); }

    tovo::test::TempDir dir;
    // Built from `dir`, so it must stay declared after it.
    std::string path = dir.file("UserDefault.json");
};

// The numbers are compared for exact equality, so their text form in the file must round-trip
// without losing a bit; the string adds non-ASCII letters, quotes and a newline to be escaped.
TEST_F(UserDefaultTest, TypedValuesSurviveAReload) {
    auto* store = open();
    store->setBoolForKey("isDefaultsSet", true);
    store->setIntegerForKey("configVersion", 4);
    store->setIntegerForKey("min", INT32_MIN);
    store->setFloatForKey("f", 1.9406172f);
    store->setDoubleForKey("d", 0.1);
    store->setStringForKey("currentLangName", "Русский \"q\"\n");
    ASSERT_TRUE(store->flush());

    store = open();
    EXPECT_TRUE(store->getBoolForKey("isDefaultsSet", false));
    EXPECT_EQ(store->getIntegerForKey("configVersion", 0), 4);
    EXPECT_EQ(store->getIntegerForKey("min", 0), INT32_MIN);
    EXPECT_EQ(store->getFloatForKey("f", 0.f), 1.9406172f);
    EXPECT_EQ(store->getDoubleForKey("d", 0.0), 0.1);
    EXPECT_EQ(store->getStringForKey("currentLangName", ""), "Русский \"q\"\n");
    // Absent keys and a string read as a number give the caller's default.
    EXPECT_TRUE(store->getBoolForKey("absent", true));
    EXPECT_EQ(store->getIntegerForKey("currentLangName", 7), 7);
    // The reverse mismatch: the stored 4 is not turned into "4".
    EXPECT_EQ(store->getStringForKey("configVersion", "x"), "x");
}

TEST_F(UserDefaultTest, UnflushedWritesAreFlushedWhenTheStoreIsReplaced) {
    open()->setStringForKey("k", "v");
    // Nothing is on disk yet, so the value read next can only have come through the flush made by
    // the second `open()`.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(open()->getStringForKey("k"), "v");
}

TEST_F(UserDefaultTest, FlushWritesOnlyWhenSomethingChangedAndTracesWrites) {
    auto* store = open();
    eng::trace::Capture trace;
    store->setIntegerForKey("n", 1);
    store->setIntegerForKey("n", 1);  // unchanged: no second write
    EXPECT_EQ(trace.ofKind("settings.write").size(), 1u);
    EXPECT_TRUE(store->flush());
    EXPECT_FALSE(store->isDirty());
    EXPECT_TRUE(store->flush());
    // The second flush answers true too, but with nothing changed it leaves no event.
    EXPECT_EQ(trace.ofKind("settings.flush").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(UserDefaultTest, CorruptFilesAreMovedAsideAndTheStoreStartsEmpty) {
    const char* corrupt[] = {
        "{\"format\":\"tovosport-user-defaults\",\"values\":{\"a\":{\"int\":",  // truncated
        "\x00\x01garbage",
        "[1,2,3]",
        "{\"format\":\"tovosport-user-defaults\",\"values\":{\"a\":{\"int\":\"four\"}}}",
        "{\"format\":\"tovosport-user-defaults\",\"values\":{\"a\":{\"int\":99999999999}}}",
        "{\"format\":\"other\",\"values\":{}}",
    };
    for (const char* text : corrupt) {
        dir.write("UserDefault.json", text);
        // Capturing starts before `open()`, because the complaint is logged while loading.
        eng::LogCapture log;
        auto* store = open();
        EXPECT_FALSE(store->hasKey("a")) << text;
        EXPECT_EQ(log.count("corrupt"), 1u) << text;
        EXPECT_EQ(tovo::test::TempDir::read(path + ".corrupt"), text);
        // The bad file was moved, not copied, so its old place is empty until the next flush.
        EXPECT_FALSE(std::filesystem::exists(path));
        // The store works on: the next flush writes a fresh file.
        store->setBoolForKey("ok", true);
        EXPECT_TRUE(store->flush());
        EXPECT_TRUE(open()->getBoolForKey("ok"));
        std::filesystem::remove(path);
    }
}

TEST_F(UserDefaultTest, FailedFlushKeepsTheOldFileAndTheChanges) {
    auto* store = open();
    store->setIntegerForKey("n", 1);
    ASSERT_TRUE(store->flush());
    // A directory in the way of the temporary file makes the write fail, even for root.
    std::filesystem::create_directory(path + ".tmp");
    store->setIntegerForKey("n", 2);
    // Starts after the good flush, so the single line expected below belongs to the failing one.
    eng::LogCapture log;
    EXPECT_FALSE(store->flush());
    EXPECT_TRUE(store->isDirty());
    EXPECT_EQ(log.lines().size(), 1u);
    std::filesystem::remove(path + ".tmp");
    // Looked at before the retry: the file must still hold 1 while the store holds 2.
    EXPECT_NE(tovo::test::TempDir::read(path).find("\"n\":{\"int\":1}"), std::string::npos);
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(open()->getIntegerForKey("n"), 2);
}

}  // namespace
