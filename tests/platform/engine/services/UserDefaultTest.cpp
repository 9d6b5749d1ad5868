#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/services/UserDefault.h"
#include "tests/support/TempDir.h"

namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    // Setting the path, even to the same value, retires the current store after flushing its
    // changes. Pointers from an earlier call must not be used afterwards, so tests take the result
    // anew.
    eng::UserDefault* open() {
        eng::UserDefault::setFilePath(path);
        return eng::UserDefault::getInstance();
    }
    // Runs before the members are destroyed, so a last flush of the old store still finds its
    // directory.
    void TearDown() override { eng::UserDefault::setFilePath(dir.file("unused.json")); }

    tovo::test::TempDir dir;
    // Must stay below dir, because members are initialised in declaration order and this one uses
    // dir.
    std::string path = dir.file("UserDefault.json");
};

TEST_F(UserDefaultTest, TypedValuesSurviveAReload) {
    auto* store = open();
    store->setBoolForKey("isDefaultsSet", true);
    store->setIntegerForKey("configVersion", 4);
    store->setIntegerForKey("min", INT32_MIN);
    // Compared for exact equality after the reload, so the file has to carry enough digits to
    // restore the same float, and likewise the double 0.1.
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
    // The mismatch works both ways: an integer read as a string also gives the default.
    EXPECT_EQ(store->getStringForKey("configVersion", "x"), "x");
}

TEST_F(UserDefaultTest, UnflushedWritesAreFlushedWhenTheStoreIsReplaced) {
    open()->setStringForKey("k", "v");
    // A setter alone does not touch the disk; the open() below is what causes the write.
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
    // A flush with nothing to save succeeds without writing, so the trace still holds one flush.
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(trace.ofKind("settings.flush").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(UserDefaultTest, CorruptFilesAreMovedAsideAndTheStoreStartsEmpty) {
    const char* corrupt[] = {
        "{\"format\":\"tovosport-user-defaults\",\"values\":{\"a\":{\"int\":",  // truncated
        "\x00\x01garbage",
        "[1,2,3]",
        "{\"format\":\"tovosport-user-defaults\",\"values\":{\"a\":{\"int\":\"four\"}}}",
        "{\"format\":\"other\",\"values\":{}}",
        "{\"format\":\"tovosport-user-defaults\",\"values\":{\"a\":{\"bool\":1e400}}}",  // not a number type
        "{\"format\":\"tovosport-user-defaults\",\"values\":{\"a\":{\"int\":1}},\"x\":1e400}",  // not a value
    };
    for (const char* text : corrupt) {
        dir.write("UserDefault.json", text);
        eng::LogCapture log;
        auto* store = open();
        EXPECT_FALSE(store->hasKey("a")) << text;
        EXPECT_EQ(log.count("corrupt"), 1u) << text;
        EXPECT_EQ(tovo::test::TempDir::read(path + ".corrupt"), text);
        EXPECT_FALSE(std::filesystem::exists(path));
        // The store works on: the next flush writes a fresh file.
        store->setBoolForKey("ok", true);
        EXPECT_TRUE(store->flush());
        EXPECT_TRUE(open()->getBoolForKey("ok"));
        std::filesystem::remove(path);
        std::filesystem::remove(path + ".corrupt");
    }
}

// A number its type cannot hold costs that key only: the rest of the file loads, and the next flush
// writes a file that loads without complaint.
TEST_F(UserDefaultTest, NumbersOutOfTheirTypesRangeAreDroppedAndTheRestLoads) {
    struct Case {
        const char* entry;  // the bad value's entry
    };
    const Case cases[] = {
        {"{\"float\":1e300}"},
        {"{\"float\":-1e39}"},
        {"{\"int\":99999999999}"},
        {"{\"int\":-2147483649}"},
        {"{\"int\":18446744073709551615}"},
        // Beyond every number type, or not a whole number: once these lost the whole file.
        {"{\"int\":99999999999999999999999}"},
        {"{\"int\":-99999999999999999999999}"},
        {"{\"double\":1e400}"},
        {"{\"float\":-1e400}"},
        {"{\"int\":4.0}"},
        {"{\"int\":1e400}"},
    };
    for (const auto& c : cases) {
        dir.write("UserDefault.json",
                  std::string("{\"format\":\"tovosport-user-defaults\",\"version\":1,\"values\":{"
                              "\"isDefaultsSet\":{\"bool\":true},\"bad\":") +
                      c.entry + ",\"SOUND_ENABLED\":{\"bool\":false},\"top\":{\"float\":3.40282347e+38}}}");
        eng::LogCapture log;
        auto* store = open();
        EXPECT_EQ(log.lines().size(), 1u) << c.entry;
        EXPECT_EQ(log.count("'bad'"), 1u) << c.entry;
        EXPECT_FALSE(store->hasKey("bad")) << c.entry;
        EXPECT_TRUE(store->getBoolForKey("isDefaultsSet")) << c.entry;
        EXPECT_FALSE(store->getBoolForKey("SOUND_ENABLED", true)) << c.entry;
        EXPECT_EQ(store->getFloatForKey("top"), std::numeric_limits<float>::max()) << c.entry;
        EXPECT_FALSE(std::filesystem::exists(path + ".corrupt")) << c.entry;

        store->setIntegerForKey("firstAdsDate", 3);
        ASSERT_TRUE(store->flush());
        log.clear();
        store = open();
        EXPECT_TRUE(log.lines().empty()) << c.entry;
        EXPECT_TRUE(store->getBoolForKey("isDefaultsSet")) << c.entry;
        EXPECT_EQ(store->getIntegerForKey("firstAdsDate"), 3) << c.entry;
        EXPECT_FALSE(store->hasKey("bad")) << c.entry;
        std::filesystem::remove(path);
    }
}

// A number read as another number type converts when it fits and gives the caller's default when not.
TEST_F(UserDefaultTest, ReadingANumberAsAnotherTypeChecksTheRange) {
    auto* store = open();
    store->setDoubleForKey("huge", 1e300);
    store->setDoubleForKey("aboveInt", 2147483648.0);
    store->setDoubleForKey("belowInt", -2147483649.0);
    store->setDoubleForKey("justInside", -2147483648.75);
    store->setDoubleForKey("pi", 3.75);
    store->setFloatForKey("bigFloat", 1e30f);
    store->setIntegerForKey("max", INT32_MAX);
    struct IntCase {
        const char* key;
        int expected;
    };
    // The range is checked on the truncated value: -2147483648.75 becomes -2147483648 and fits,
    // while -2147483649 does not. 2147483648 is one too large, and 3.75 becomes 3.
    const IntCase ints[] = {{"huge", -7}, {"aboveInt", -7}, {"belowInt", -7},  {"justInside", INT32_MIN},
                            {"pi", 3},    {"bigFloat", -7}, {"max", INT32_MAX}};
    for (const auto& c : ints) EXPECT_EQ(store->getIntegerForKey(c.key, -7), c.expected) << c.key;
    EXPECT_EQ(store->getFloatForKey("huge", -7.f), -7.f);
    EXPECT_EQ(store->getFloatForKey("pi", -7.f), 3.75f);
    // A float has 24 significant bits, so 2147483647 rounds to 2147483648. Lost precision is
    // accepted; only the range leads to the default.
    EXPECT_EQ(store->getFloatForKey("max", -7.f), 2147483648.f);
    // 1e30f is not exactly the double 1e30, so the expected value is widened from the float too.
    EXPECT_EQ(store->getDoubleForKey("bigFloat", -7.0), static_cast<double>(1e30f));
    // A number read as a bool is true when nonzero, so its size does not matter.
    EXPECT_TRUE(store->getBoolForKey("huge", false));
}

TEST_F(UserDefaultTest, EachCorruptFileIsKeptUnderItsOwnName) {
    // Names in the order they are taken: the plain suffix first, then numbers from 1.
    const std::string asides[] = {path + ".corrupt", path + ".corrupt.1", path + ".corrupt.2"};
    for (int i = 0; i < 3; ++i) {
        dir.write("UserDefault.json", "broken " + std::to_string(i));
        eng::LogCapture log;
        open();
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count("moved aside to " + asides[i]), 1u);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tovo::test::TempDir::read(asides[i]), "broken " + std::to_string(i));
    // Once every numbered name is taken, the newest damage replaces the last copy.
    for (int n = 3; n <= 99; ++n) dir.write("UserDefault.json.corrupt." + std::to_string(n), "old");
    // All names from .corrupt to .corrupt.99 exist now, so this file has no free one left.
    dir.write("UserDefault.json", "broken last");
    open();
    EXPECT_EQ(tovo::test::TempDir::read(path + ".corrupt.99"), "broken last");
    EXPECT_EQ(tovo::test::TempDir::read(path + ".corrupt.98"), "old");
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt.100"));
}

// Unblocks a load that waits on the FIFO at `path` (by opening its writing end, which ends the wait
// with an empty read) if it has not returned within a few seconds, so that a hang fails the test instead
// of stalling it. `unblocked()` tells whether it had to.
class FifoWatchdog {
public:
    explicit FifoWatchdog(std::string path)
        : m_thread([this, path = std::move(path)] {
              for (int i = 0; i < 150 && !m_stop; ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              if (m_stop) return;
              // Succeeds only while a reader waits on the FIFO.
              const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0) ::close(fd);
              m_unblocked = fd >= 0;
          }) {}
    bool unblocked() {
        m_stop = true;
        m_thread.join();
        return m_unblocked;
    }

private:
    std::atomic<bool> m_stop{false}, m_unblocked{false};
    std::thread m_thread;
};

// Whatever is planted at the file or at its temporary file is set aside or replaced, never followed,
// waited on or read without end; the next flush writes a regular file in its place and nothing outside
// the store's file changes.
TEST_F(UserDefaultTest, ThingsPlantedAtTheFilesAreSetAsideNeverFollowed) {
    namespace fs = std::filesystem;
    const std::string victim = dir.write("outside/victim.json", "precious");
    const std::string valid =
        "{\"format\":\"tovosport-user-defaults\",\"version\":1,\"values\":{\"a\":{\"int\":1}}}";
    constexpr size_t kLimit = 1024 * 1024;
    const auto padded = [&](size_t size) { return valid + std::string(size - valid.size(), ' '); };
    struct Case {
        const char* what;
        std::function<void()> plant;
        const char* reason;  // the one line's reason; nullptr: nothing is set aside and "a" loads
        std::function<bool(const std::string& aside)> kept;
        bool needsRoot = false;  // making a device node
    };
    const auto noAside = [](const std::string& aside) { return !fs::exists(fs::symlink_status(aside)); };
    const auto isLink = [](const std::string& aside) { return fs::is_symlink(fs::symlink_status(aside)); };
    const Case cases[] = {
        {"a link at the temporary file", [&] { fs::create_symlink(victim, path + ".tmp"); }, "", noAside},
        {"a link at the file", [&] { fs::create_symlink(victim, path); }, "(a symbolic link)", isLink},
        {"a symlink loop at the file", [&] { fs::create_symlink("UserDefault.json", path); },
         "(a symbolic link)", isLink},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "(a pipe)",
         [](const std::string& aside) { return fs::is_fifo(aside); }},
        {"a device (/dev/null's)",
         [&] { ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0) << "needs root"; },
         "(a device)", [](const std::string& aside) { return fs::is_character_file(aside); }, true},
        {"a directory", [&] { dir.write("UserDefault.json/inside", "kept"); }, "(a directory)",
         [](const std::string& aside) { return tovo::test::TempDir::read(aside + "/inside") == "kept"; }},
        {"a file one byte over the limit", [&] { dir.write("UserDefault.json", padded(kLimit + 1)); },
         "(larger than 1048576 bytes)",
         [&](const std::string& aside) { return fs::file_size(aside) == kLimit + 1; }},
        {"a file at the limit", [&] { dir.write("UserDefault.json", padded(kLimit)); }, nullptr, noAside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) continue;
        c.plant();
        eng::LogCapture log;
        FifoWatchdog watchdog(path);
        auto* store = open();
        EXPECT_FALSE(watchdog.unblocked()) << "the load waited on the pipe";
        if (c.reason == nullptr) {
            EXPECT_TRUE(log.lines().empty());
            EXPECT_EQ(store->getIntegerForKey("a"), 1);
        } else if (*c.reason != '\0') {
            EXPECT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.count(std::string("cannot read '").append(path).append("' ").append(c.reason)), 1u);
            EXPECT_FALSE(store->hasKey("a"));
            EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
        }
        EXPECT_TRUE(c.kept(path + ".corrupt"));

        store->setBoolForKey("ok", true);
        EXPECT_TRUE(store->flush());
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_FALSE(fs::exists(fs::symlink_status(path + ".tmp")));
        EXPECT_EQ(tovo::test::TempDir::read(victim), "precious");
        EXPECT_TRUE(open()->getBoolForKey("ok"));
        fs::remove(path);
        fs::remove_all(path + ".corrupt");
    }
}

TEST_F(UserDefaultTest, AFileThatCannotBeMovedAsideIsNeverReplaced) {
    namespace fs = std::filesystem;
    // Every aside name (NAME.corrupt...) is longer than a file name may be, so moving it aside fails even
    // for root, while NAME.tmp still fits.
    const std::string name = std::string(245, 'u') + ".json";
    // open() reads this member on each call, so changing it redirects the whole fixture.
    path = dir.file(name);
    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<bool()> intact;
    };
    const std::string corrupt = "{\"format\":\"tovosport-user-defaults\",\"values\":{\"a\":";
    const Case cases[] = {
        {"corrupt", [&] { dir.write(name, corrupt); },
         [&] { return tovo::test::TempDir::read(path) == corrupt; }},
        {"unreadable", [&] { fs::create_symlink(name, path); },
         [&] { return fs::is_symlink(fs::symlink_status(path)); }},
    };
    for (const auto& c : cases) {
        c.make();
        eng::LogCapture log;
        auto* store = open();
        EXPECT_EQ(log.lines().size(), 1u) << c.what;
        EXPECT_EQ(log.count("could not move it aside"), 1u) << c.what;
        store->setBoolForKey("ok", true);
        log.clear();
        // The store works in memory, but flush refuses while the damaged original is in place,
        // logs one line and keeps the change pending.
        EXPECT_FALSE(store->flush()) << c.what;
        EXPECT_EQ(log.lines().size(), 1u) << c.what;
        EXPECT_TRUE(store->isDirty()) << c.what;
        EXPECT_TRUE(c.intact()) << c.what;
        EXPECT_FALSE(fs::exists(path + ".tmp")) << c.what;
        eng::UserDefault::setFilePath(dir.file("unused.json"));  // the flush on the way out is refused too
        EXPECT_TRUE(c.intact()) << c.what;
        fs::remove(path);
    }
}

TEST_F(UserDefaultTest, ValuesTheFileCannotHoldAreRefusedAndTheFileStaysReadable) {
    auto* store = open();
    // Saved first, so that the store is clean and any refused write that slipped through would
    // show as dirty or as a changed value.
    store->setFloatForKey("volume", 0.5f);
    store->setStringForKey("name", "Anna");
    ASSERT_TRUE(store->flush());

    const float inf = std::numeric_limits<float>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The log shows invalid bytes as escapes, so the expected text for the last key is the eight
    // characters \xc0\xaf, not the two raw bytes.
    struct Refused {
        const char* key;  // as the log line names it
        std::function<void()> write;
    };
    const Refused refused[] = {
        {"volume", [&] { store->setFloatForKey("volume", std::numeric_limits<float>::quiet_NaN()); }},
        {"volume", [&] { store->setFloatForKey("volume", -inf); }},
        {"ratio", [&] { store->setDoubleForKey("ratio", nan); }},
        {"ratio", [&] { store->setDoubleForKey("ratio", std::numeric_limits<double>::infinity()); }},
        {"name", [&] { store->setStringForKey("name", "\xff"); }},
        {"name", [&] { store->setStringForKey("name", "Ann\xc3"); }},        // truncated sequence
        {"name", [&] { store->setStringForKey("name", "\xed\xa0\x80"); }},  // encoded surrogate
        {"\\xc0\\xaf", [&] { store->setIntegerForKey("\xc0\xaf", 1); }},  // overlong key
    };
    for (const auto& r : refused) {
        eng::LogCapture log;
        r.write();
        EXPECT_EQ(log.lines().size(), 1u) << r.key;
        // Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string at -O3.
        EXPECT_EQ(log.count(std::string("'").append(r.key).append("'")), 1u) << r.key;
    }
    // A refused write neither marks the store dirty nor disturbs the earlier value, and a key
    // without one stays absent.
    EXPECT_FALSE(store->isDirty());
    EXPECT_EQ(store->getFloatForKey("volume"), 0.5f);
    EXPECT_EQ(store->getStringForKey("name"), "Anna");
    EXPECT_FALSE(store->hasKey("ratio"));

    // A valid write after the refusals makes the next flush produce a file, whose silent reload
    // shows that nothing invalid got in.
    store->setIntegerForKey("after", 1);
    ASSERT_TRUE(store->flush());
    eng::LogCapture log;
    store = open();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(store->getFloatForKey("volume"), 0.5f);
    EXPECT_EQ(store->getStringForKey("name"), "Anna");
    EXPECT_EQ(store->getIntegerForKey("after"), 1);
    EXPECT_FALSE(store->hasKey("ratio"));
    EXPECT_FALSE(store->hasKey("\xc0\xaf"));
}

TEST_F(UserDefaultTest, UnflushedWritesAreFlushedAtExit) {
    std::fflush(stdout);  // the child must not print the parent's buffered output again
    std::fflush(stderr);
    // Exit handling can only be seen from outside, so a child process makes the change and ends
    // while the parent inspects the file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        eng::UserDefault::setFilePath(path);
        eng::UserDefault::getInstance()->setStringForKey("k", "v");
        // Unlike returning, this does not destroy the fixture, so the child leaves the shared
        // temporary directory to the parent.
        std::exit(0);  // a normal exit: atexit handlers run
    }
    int status = 0;
    // Wait before reading, since the child writes the file only as it exits.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code has a meaning only if the child exited normally rather than by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(open()->getStringForKey("k"), "v");
}

TEST_F(UserDefaultTest, FailedFlushKeepsTheOldFileAndTheChanges) {
    auto* store = open();
    store->setIntegerForKey("n", 1);
    ASSERT_TRUE(store->flush());
    // A directory in the way of the temporary file makes the write fail, even for root.
    std::filesystem::create_directory(path + ".tmp");
    store->setIntegerForKey("n", 2);
    eng::LogCapture log;
    // The write fails at the temporary file, before the real one is touched, so the disk keeps 1
    // while memory holds 2.
    EXPECT_FALSE(store->flush());
    EXPECT_TRUE(store->isDirty());
    EXPECT_EQ(log.lines().size(), 1u);
    std::filesystem::remove(path + ".tmp");
    EXPECT_NE(tovo::test::TempDir::read(path).find("\"n\":{\"int\":1}"), std::string::npos);
    // The change stayed pending, so once the obstacle is gone a second flush saves it without
    // setting the value again.
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(open()->getIntegerForKey("n"), 2);
}

}  // namespace
