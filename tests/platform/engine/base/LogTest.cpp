/*
 * Checks where log lines go: to the console, to an open log file or to a capture. Console output
 * is observed by pointing the process's stderr descriptor at a temporary file for the length of a
 * scope, then reading that file once the scope has closed. The remaining tests use LogCapture to
 * look at single lines, nesting and logging from several threads.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "engine/base/Log.h"
#include "tests/support/TempDir.h"

namespace {

using tovo::test::TempDir;

// Stderr sent to a file while it lives.
class StderrToFile {
public:
    // Flushes first so that text already buffered still goes to the old stderr. The old descriptor
    // is duplicated because dup2 then replaces it, and the copy is the only way back.
    explicit StderrToFile(const std::string& path) {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    // The flush must come before the descriptor is restored, or buffered lines would land on the
    // real console and be missing from the file.
    ~StderrToFile() {
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }

private:
    int m_saved = -1;
};

TEST(Log, TheLogFileTakesEveryLineAndTheConsoleOnlyWarningsAndErrors) {
    TempDir dir;
    {
        StderrToFile console(dir.file("console.txt"));
        // The same call is shown on the console here and hidden two lines later: the console is
        // filtered only while a log file is open.
        eng::engineLog("before the file");
        ASSERT_TRUE(eng::openLogFile(dir.file("system.log")));
        eng::engineLog("a diagnostic");
        eng::systemLog(eng::LogPriority::Info, "main", "an info line");
        eng::systemLog(eng::LogPriority::Warn, "java", "a warning");
        ENG_ASSERT_LOG();
        eng::setConsolePriority(eng::LogPriority::Verbose);  // --verbose
        eng::systemLog(eng::LogPriority::Debug, "main", "shown when verbose");
        eng::setConsolePriority(eng::LogPriority::Warn);
        eng::closeLogFile();
        eng::engineLog("after the file");
    }
    const std::string console = TempDir::read(dir.file("console.txt"));
    const std::string file = TempDir::read(dir.file("system.log"));
    // Stops before the line number, so edits that move the assertion don't break the comparison.
    const std::string assertion = "E/assert: " + std::string(__FILE__) + " function:TestBody line:";
    // rfind with position 0 matches only at the start, so this fixes the first lines and their
    // order and shows that nothing came before them.
    EXPECT_EQ(console.rfind("eng: before the file\nW/java: a warning\n" + assertion, 0), 0u) << console;
    EXPECT_NE(console.find("\nD/main: shown when verbose\neng: after the file\n"), std::string::npos)
        << console;
    for (const char* hidden : {"a diagnostic", "an info line"})
        EXPECT_EQ(console.find(hidden), std::string::npos);
    EXPECT_EQ(file.rfind("eng: a diagnostic\nI/main: an info line\nW/java: a warning\n" + assertion, 0), 0u)
        << file;
    EXPECT_NE(file.find("D/main: shown when verbose\n"), std::string::npos);
    EXPECT_EQ(file.find("before the file"), std::string::npos);
    EXPECT_EQ(file.find("after the file"), std::string::npos);
}

TEST(Log, AFileThatCannotBeWrittenLeavesEveryLineOnTheConsole) {
    TempDir dir;
    {
        StderrToFile console(dir.file("console.txt"));
        EXPECT_FALSE(eng::openLogFile(dir.file("no-such-folder/system.log")));
        eng::engineLog("still here");
    }
    // Exact equality also shows that the failed open printed nothing of its own.
    EXPECT_EQ(TempDir::read(dir.file("console.txt")), "eng: still here\n");
}

TEST(Log, AssertionLineNamesFileFunctionAndLine) {
    eng::LogCapture capture;
    // The assertion must stay on the very next line; anything put between the two makes the
    // expected number wrong.
    const int line = __LINE__ + 1;
    ENG_ASSERT_LOG();
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, eng::LogPriority::Error);
    EXPECT_EQ(lines[0].tag, eng::kAssertTag);
    EXPECT_EQ(lines[0].message, std::string(__FILE__) + " function:TestBody line:" + std::to_string(line));
    EXPECT_EQ(capture.assertionCount(), 1u);
}

// The inner capture takes its line away from the outer one, which therefore holds one line and not
// two. The 20000 characters must arrive uncut, so formatting can't rely on a smaller fixed buffer.
TEST(Log, CapturesNestAndFormatLongLines) {
    eng::LogCapture outer;
    {
        eng::LogCapture inner;
        eng::engineLog("%s", std::string(20000, 'x').c_str());
        EXPECT_EQ(inner.lines().at(0).message.size(), 20000u);
    }
    eng::systemLog(eng::LogPriority::Debug, "main", "after %d", 1);
    ASSERT_EQ(outer.lines().size(), 1u);
    EXPECT_EQ(outer.lines()[0].tag, "main");
    EXPECT_EQ(outer.lines()[0].message, "after 1");
}

// Four threads of 500 lines give 2000. The capture belongs to the main thread but must collect
// from all of them, and it is read only after every join.
TEST(Log, ManyThreadsLoseNoLine) {
    eng::LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i) eng::engineLog("line %d", i);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(capture.lines().size(), 2000u);
}

}  // namespace
