/*
 * Checks that trace events become single JSON lines, which reach either a capture in memory or an
 * open file. Without either, an event is dropped.
 */
#include <gtest/gtest.h>

#include "engine/base/Trace.h"
#include "tests/support/TempDir.h"

namespace {

TEST(Trace, LinesAreJsonWithClockAndEscapes) {
    eng::trace::Capture capture;
    eng::trace::setClock([] { return 1.5; });
    // The temporary event dies at the end of the statement, after its last field was added.
    eng::trace::Event("url.open").add("url", "a\"b\\c\n").add("n", 3).add("ok", true).add("x", 0.25);
    // The clock is shared by all events, so it is reset for later tests.
    eng::trace::setClock(nullptr);
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], R"({"t":1.500,"kind":"url.open","url":"a\"b\\c\n","n":3,"ok":true,"x":0.25})");
    EXPECT_EQ(capture.ofKind("url.open").size(), 1u);
    // Kinds match as a whole, not by prefix.
    EXPECT_TRUE(capture.ofKind("url").empty());
}

TEST(Trace, FileReceivesLinesAndNothingIsBuiltWhenDisabled) {
    EXPECT_FALSE(eng::trace::enabled());
    tovo::test::TempDir dir;
    ASSERT_TRUE(eng::trace::openFile(dir.file("trace.jsonl")));
    eng::trace::Event("vibrate").add("seconds", 0.07);
    eng::trace::closeFile();
    eng::trace::Event("lost");
    EXPECT_EQ(tovo::test::TempDir::read(dir.file("trace.jsonl")), "{\"t\":0.000,\"kind\":\"vibrate\",\"seconds\":0.07}\n");
}

}  // namespace
