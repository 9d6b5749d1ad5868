// The played mornings' calendar: dates and weekdays, the stored list (bad entries, repeats, the bound,
// a clock that ran ahead), the current week in both conventions, and the phrase table's rows.
#include <gtest/gtest.h>

#include "Classes/Parents/PhraseTable.h"
#include "Classes/Parents/PlayedDays.h"
#include "engine/base/Log.h"

namespace {

using played_days::decode;
using played_days::encode;
using played_days::weekOf;
using played_days::withDay;

// Checks the conversion in both directions against fixed numbers counted from 1 January 1970, a
// Thursday. The weekday follows from the count: 11016 leaves 5 when divided by 7, and 4 + 5 wraps
// round to 2, Tuesday. The dates include a leap century year, 2000, and one without a leap day,
// 1900.
TEST(PlayedDays, DatesCountDaysAndWeekdaysAcrossMonthsYearsAndLeapDays) {
    struct Case {
        CivilDate date;
        // Negative before 1970, where a plain remainder would give a wrong weekday: -1 has to come
        // out as 3, Wednesday.
        int64_t days;
        int weekday;  // 0 = Sunday
    };
    const Case cases[] = {
        {{1970, 1, 1}, 0, 4},       {{1969, 12, 31}, -1, 3},  {{2000, 2, 29}, 11016, 2},
        {{2026, 12, 31}, 20818, 4}, {{2027, 1, 1}, 20819, 5}, {{2028, 2, 29}, 21243, 2},
        {{1900, 3, 1}, -25508, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(played_days::format(c.date));
        EXPECT_EQ(played_days::toDays(c.date), c.days);
        EXPECT_EQ(played_days::fromDays(c.days), c.date);
        EXPECT_EQ(played_days::weekday(c.date), c.weekday);
    }
}

TEST(PlayedDays, OnlyWholeRealDatesParse) {
    EXPECT_EQ(played_days::parse("2027-01-04"), (CivilDate{2027, 1, 4}));
    // Several of these have the right length of ten characters and fail on something else: a
    // missing dash, a trailing space, a sign in place of a digit, or a day that the month does not
    // have, such as 29 February 2027.
    for (const char* bad : {"", "2027-1-04", "2027/01/04", "2027-02-29", "2027-13-01", "2027-00-10",
                            "2027-01-00", "20270104xx", "2027-01-4 ", "-027-01-04"})
        EXPECT_FALSE(played_days::parse(bad)) << bad;
}

TEST(PlayedDays, TheStoredListIsSortedBoundedAndDropsWhatIsNotADate) {
    eng::LogCapture log;
    // Five entries leave two dates: junk and 30 February are dropped, the repeated 4 January
    // counts once, and the rest is sorted. Two bad entries still make a single log line.
    EXPECT_EQ(decode("2027-01-04 junk 2026-12-29  2027-01-04 2027-02-30"),
              (std::vector<CivilDate>{{2026, 12, 29}, {2027, 1, 4}}));
    EXPECT_EQ(log.lines().size(), 1u) << "one line for the list";
    EXPECT_TRUE(decode("").empty());

    // Today once; the dates a clock running ahead left go; the oldest go past the bound.
    const CivilDate today{2026, 12, 30};
    // 30 December is already in the list and is not added twice; 1 January lies after today and
    // goes.
    EXPECT_EQ(encode(withDay(decode("2026-12-29 2026-12-30 2027-01-01"), today)), "2026-12-29 2026-12-30");
    std::vector<CivilDate> many;
    // Twenty days and the new one make 21. The bound keeps the newest 14, so 1 to 7 December fall
    // out and the list starts at the 8th.
    for (int day = 1; day <= 20; ++day) many.push_back({2026, 12, day});
    const std::vector<CivilDate> kept = withDay(many, {2026, 12, 21});
    ASSERT_EQ(kept.size(), played_days::kKept);
    EXPECT_EQ(kept.front(), (CivilDate{2026, 12, 8}));
    EXPECT_EQ(kept.back(), (CivilDate{2026, 12, 21}));
    EXPECT_EQ(decode(encode(kept)), kept);
}

TEST(PlayedDays, TheWeekStartsOnMondayInRussianAndOnSundayInEnglish) {
    EXPECT_EQ(played_days::firstWeekdayFor("ru"), 1);
    for (const char* code : {"en", "de", ""}) EXPECT_EQ(played_days::firstWeekdayFor(code), 0) << code;
    struct Case {
        CivilDate today;
        int first;
        CivilDate start;
    };
    // The same date is tried under both conventions. Sunday 3 January 2027 is the last day of the
    // week that began on Monday 28 December, but the first day of its own week when weeks start on
    // Sunday.
    const Case cases[] = {
        {{2027, 1, 2}, 1, {2026, 12, 28}},  // Saturday, across the year's end
        {{2027, 1, 3}, 1, {2026, 12, 28}},  // Sunday ends the Monday week
        {{2027, 1, 4}, 1, {2027, 1, 4}},    // Monday starts it
        {{2027, 1, 2}, 0, {2026, 12, 27}},  // Saturday ends the Sunday week
        {{2027, 1, 3}, 0, {2027, 1, 3}},    // Sunday starts it
        {{2028, 3, 1}, 0, {2028, 2, 27}},   // across a leap day
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(played_days::format(c.today));
        const auto week = weekOf(c.today, c.first);
        EXPECT_EQ(week.front(), c.start);
        EXPECT_EQ(played_days::weekday(week.front()), c.first);
        // Together with the checked first day, steps of exactly one day fix the rest of the week,
        // also across the ends of months and years.
        for (size_t i = 1; i < week.size(); ++i)
            EXPECT_EQ(played_days::toDays(week[i]), played_days::toDays(week[i - 1]) + 1);
        EXPECT_NE(std::find(week.begin(), week.end(), c.today), week.end());
    }
}

TEST(PhraseTable, RowsAreReadAsTheVoiceStageReadsThemAndBadRowsAreSkippedWithALine) {
    eng::LogCapture log;
    const PhraseTable table = PhraseTable::parse(
        "# comment\n\n"
        "p-1 | Шагаем! | March!\n"
        "broken | only one text\n"
        "p-2 |  | empty Russian\n"
        "p-1 | again | again\n"
        "  p-3 | Раз | One  \r\n",
        "phrases.txt");
    // Of the rows only p-1 and p-3 remain. The second p-1 is refused and the first keeps its
    // texts, the empty Russian text drops all of p-2, and p-3 loses its outer spaces and the
    // carriage return.
    EXPECT_EQ(table.size(), 2u);
    ASSERT_NE(table.text("p-1", true), nullptr);
    EXPECT_EQ(*table.text("p-1", true), "Шагаем!");
    EXPECT_EQ(*table.text("p-1", false), "March!");
    EXPECT_EQ(*table.text("p-3", false), "One");
    EXPECT_EQ(table.text("p-2", false), nullptr);
    // One line for each refused row, numbered by its place in the text with the comment and the
    // blank line counted: 4, 5 and 6.
    EXPECT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.count("phrases.txt:4"), 1u);
    EXPECT_EQ(log.count("phrases.txt:6"), 1u);
}

}  // namespace
