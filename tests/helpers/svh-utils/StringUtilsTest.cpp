// The free string utilities: formatting limits, clock texts, splitting, affixes, relation keys, file writes.
#include "helpers/svh-utils/StringUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <filesystem>

#include "engine/base/Log.h"
#include "tests/support/TempDir.h"

namespace {

// The 20000-character argument comes back as its first 16383 characters, which is what a
// 16384-byte buffer holds beside its terminating zero. Overlong text is shortened, not rejected or
// emptied.
TEST(StringFormat, FormatsAndCutsAtTheBufferLimit) {
    EXPECT_EQ(u_string_format("%s-%03d", "p", 7), "p-007");
    const std::string longText(20000, 'x');
    EXPECT_EQ(u_string_format("%s", longText.c_str()), std::string(16383, 'x'));
}

TEST(StringFormat, AppendHasNoLimitAndSkipsFailedFormatting) {
    // The text already in the target must survive, and the trailing "|42" shows that the whole
    // argument went in, well past the 16383 characters at which u_string_format stops.
    std::string target = "head:";
    const std::string longText(20000, 'y');
    u_string_append_format(target, "%s|%d", longText.c_str(), 42);
    EXPECT_EQ(target, "head:" + longText + "|42");

    // A wide character outside the C locale's range cannot be converted, so formatting fails.
    std::setlocale(LC_CTYPE, "C");
    std::string untouched = "keep";
    // The failed conversion must leave the target exactly as it was, with neither a partial text
    // nor an emptied string.
    u_string_append_format(untouched, "%ls", L"\u0100");
    EXPECT_EQ(untouched, "keep");
}

TEST(ClockText, HoursMinutesSecondsRoundToTheNearestSecond) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Rounding comes before the split into fields, so 59.5 becomes 60 and carries into the
    // minutes, while 3599.4 stays at 59:59. Hours do not wrap at a day: 90000 s gives 25.
    const Case cases[] = {
        {0.f, "00:00:00"},    {0.4f, "00:00:00"},   {59.5f, "00:01:00"},   {3599.4f, "00:59:59"},
        {3600.f, "01:00:00"}, {3661.f, "01:01:01"}, {90000.f, "25:00:00"},
    };
    eng::LogCapture log;
    for (const Case& c : cases) EXPECT_EQ(u_time_HHMMSS(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(log.assertionCount(), 0u);
}

TEST(ClockText, BadArgumentsLogAndStayDefined) {
    eng::LogCapture log;
    // Only the log entry is checked for a negative time, not the text. Clearing the capture
    // between calls lets each count start from zero.
    u_time_HHMMSS(-5.f);
    EXPECT_EQ(log.assertionCount(), 1u);
    log.clear();
    EXPECT_EQ(u_time_HHMMSS(NAN), "00:00:00");
    EXPECT_EQ(log.assertionCount(), 1u);
    log.clear();
    // Past the int range the seconds are clamped instead of overflowing the conversion.
    EXPECT_EQ(u_time_HHMMSS(1e12f), "596523:14:07");
    EXPECT_EQ(log.assertionCount(), 1u);
}

TEST(SplitString, PiecesAsALineReaderReadsThem) {
    using Pieces = std::vector<std::string>;
    struct Case {
        const char* text;
        Pieces pieces;
    };
    // A separator ends a piece instead of standing between two, so "a." gives one piece and "."
    // gives one empty piece. Empty pieces at the front or in the middle are kept, and an empty
    // text gives no pieces at all.
    const Case cases[] = {
        {"a..b", {"a", "", "b"}},   {"a.", {"a"}},  {".", {""}},      {"", {}}, {".a", {"", "a"}},
        {"a.b.c", {"a", "b", "c"}}, {"ab", {"ab"}}, {"..", {"", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(u_split_string(c.text, '.'), c.pieces) << '"' << c.text << '"';
}

TEST(SplitString, ToVectorAppendsAndReturnsTheSameVector) {
    std::vector<std::string> out = {"kept"};
    // New pieces go behind the existing element, and the returned reference is the caller's own
    // vector, not a copy. The separator 'J' itself is dropped.
    std::vector<std::string>& result = u_split_string_to_vector("(IJ)V", 'J', out);
    EXPECT_EQ(&result, &out);
    EXPECT_EQ(out, (std::vector<std::string>{"kept", "(I", ")V"}));
}

TEST(StringAffixes, StartsAndEndsWith) {
    struct Case {
        const char* s;
        const char* affix;
        bool starts;
        bool ends;
    };
    // An empty affix matches every string, even an empty one, and an affix longer than the string
    // matches at neither end. In "aXa" the same single letter serves as both start and end.
    const Case cases[] = {
        {"", "", true, true},       {"abc", "", true, true},    {"abc", "abc", true, true},
        {"abc", "ab", true, false}, {"abc", "bc", false, true}, {"ab", "abc", false, false},
        {"", "a", false, false},    {"aXa", "a", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(u_string_starts_with(c.s, c.affix), c.starts) << c.s << " / " << c.affix;
        EXPECT_EQ(u_string_ends_with(c.s, c.affix), c.ends) << c.s << " / " << c.affix;
    }
}

TEST(RelationKey, SignAndMagnitudeIncludingTheIntExtremes) {
    struct Case {
        int value;
        const char* key;
    };
    // Zero has a key without a sign part. INT_MIN is the hard case: its magnitude 2147483648 does
    // not fit an int, so negating the value as an int would overflow.
    const Case cases[] = {
        {-3, "LK_DIP_REL_NEG_3"},
        {0, "LK_DIP_REL_0"},
        {5, "LK_DIP_REL_POS_5"},
        {INT_MAX, "LK_DIP_REL_POS_2147483647"},
        {INT_MIN, "LK_DIP_REL_NEG_2147483648"},
    };
    for (const Case& c : cases) EXPECT_EQ(uGetRelationLocalizationKeyByRelationValue(c.value), c.key);
}

TEST(FileWrite, CreatesTruncatesAndSkipsUnopenablePaths) {
    tovo::test::TempDir dir;
    // The file starts out longer than what is written next, so a write that failed to truncate
    // would leave 97 old bytes behind.
    const std::string path = dir.write("out.bin", std::string(100, 'z'));
    // The zero byte in the middle shows that the given size decides how much is written, not a
    // string terminator.
    const char bytes[] = {'a', '\0', 'b'};
    uWriteFile(path, bytes, sizeof bytes);
    EXPECT_EQ(tovo::test::TempDir::read(path), std::string(bytes, sizeof bytes));

    // A null pointer is accepted together with size 0 and still empties the existing file.
    uWriteFile(path, nullptr, 0);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);

    // A path that cannot be opened is skipped silently: the absent folder is not created and no
    // log line appears.
    eng::LogCapture log;
    const std::string missing = dir.file("no-such-folder/out.bin");
    uWriteFile(missing, bytes, sizeof bytes);
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
