/*
 * Checks what a LogCapture collects from the assertion macro, the engine log and the system log:
 * priority, tag, full message text and count. Captures can be nested, and the innermost living one
 * takes the line. Lines may arrive from several threads at once.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/base/Log.h"

namespace {

TEST(Log, AssertionLineNamesFileFunctionAndLine) {
    eng::LogCapture capture;
    // Must stay directly above the macro, because the expected line number is this one plus 1.
    const int line = __LINE__ + 1;
    ENG_ASSERT_LOG();
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, eng::LogPriority::Error);
    EXPECT_EQ(lines[0].tag, eng::kAssertTag);
    EXPECT_EQ(lines[0].message, std::string(__FILE__) + " function:TestBody line:" + std::to_string(line));
    EXPECT_EQ(capture.assertionCount(), 1u);
}

TEST(Log, CapturesNestAndFormatLongLines) {
    eng::LogCapture outer;
    {
        eng::LogCapture inner;
        eng::engineLog("%s", std::string(20000, 'x').c_str());
        EXPECT_EQ(inner.lines().at(0).message.size(), 20000u);
    }
    eng::systemLog(eng::LogPriority::Debug, "main", "after %d", 1);
    // The long line went to the inner capture alone, so the outer one holds just the line logged
    // after the inner scope ended.
    ASSERT_EQ(outer.lines().size(), 1u);
    EXPECT_EQ(outer.lines()[0].tag, "main");
    EXPECT_EQ(outer.lines()[0].message, "after 1");
}

TEST(Log, ManyThreadsLoseNoLine) {
    eng::LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i) eng::engineLog("line %d", i);
        });
    // All writers must finish before the count is read: 4 threads with 500 lines each give 2000.
    for (auto& t : threads) t.join();
    EXPECT_EQ(capture.lines().size(), 2000u);
}

}  // namespace
