// Date helpers: local time, "YYYY.MM.DD" parsing, "HH:MM" texts and pattern formatting.
#include "helpers/svh-utils/TimeHelper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/base/Log.h"
#include "helpers/svh-utils/UtilsGeneric.h"

namespace {

// Sets the process time zone for one test and restores the previous one afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        // The old value is copied into a string first, because the pointer from getenv may no
        // longer be valid once setenv has changed the variable.
        if (const char* old = std::getenv("TZ")) m_old = old;
        setenv("TZ", zone, 1);
        // The C library keeps its own parsed zone data, and tzset makes it pick up the new value.
        tzset();
    }
    // A variable that was absent before is removed again, since TZ set to an empty string is not
    // the same as no TZ.
    ~ScopedTimeZone() {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Holds no value when TZ was not set at all.
    std::optional<std::string> m_old;
};

// Central European time with its daylight-saving rules, written out so no zone database is needed.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

// 5 March 2024, 09:07:03, a Tuesday, day 64 of its year.
tm march5th() {
    // Value initialisation zeroes the fields not set below, among them the daylight-saving flag.
    // Years count from 1900 and months from 0, so 124 and 2 mean March 2024. The day of the year
    // also counts from 0: 31 + 29 + 4 = 64.
    tm date{};
    date.tm_year = 124;
    date.tm_mon = 2;
    date.tm_mday = 5;
    date.tm_hour = 9;
    date.tm_min = 7;
    date.tm_sec = 3;
    date.tm_wday = 2;
    date.tm_yday = 64;
    return date;
}

TEST(WallClock, NowIsTheLocalTimeAndMillisecondsTheEpochClock) {
    // The sign in a TZ string is the reverse of the usual one, so -5 lies east of UTC.
    ScopedTimeZone zone("XYZ-5");  // five hours east of UTC, no daylight saving
    const time_t before = time(nullptr);
    tm now = TimeHelper::GetNow();
    const time_t after = time(nullptr);
    // timegm reads the local fields as if they were UTC, so the result runs ahead of the real
    // epoch time by exactly the zone offset. The two time() calls around GetNow bound the moment
    // it was taken.
    const time_t asUtc = timegm(&now);
    EXPECT_GE(asUtc, before + 5 * 3600);
    EXPECT_LE(asUtc, after + 5 * 3600);

    // Bounded by the same clock: time() reads a coarser one that may lag it by a few milliseconds.
    const auto realtimeMs = [] {
        timespec t{};
        clock_gettime(CLOCK_REALTIME, &t);
        return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    };
    // The order matters: one reading before and one after the call enclose its result, however
    // slowly the test runs.
    const int64_t earliest = realtimeMs();
    const int64_t ms = UtilsGeneric::TimeInMilliseconds();
    const int64_t latest = realtimeMs();
    EXPECT_GE(ms, earliest);
    EXPECT_LE(ms, latest);
}

TEST(ParseDate, GivesLocalMidnightInEitherSeason) {
    ScopedTimeZone zone(kCentralEurope);
    struct Case {
        const char* text;
        // These follow the tm conventions: years from 1900, months and days of the year from 0,
        // weekdays from Sunday as 0.
        int year, month, day, weekday, yearDay;
    };
    // Whatever season today is, one of these lies in the other one.
    const Case cases[] = {
        {"2024.01.31", 124, 0, 31, 3, 30},
        {"2024.07.15", 124, 6, 15, 1, 196},
        {"2024.03.00", 124, 1, 29, 4, 59},  // day 0 normalises to the last day of the month before
    };
    for (const Case& c : cases) {
        const tm date = TimeHelper::ParseYYYYMMDD(c.text);
        EXPECT_EQ(date.tm_year, c.year) << c.text;
        EXPECT_EQ(date.tm_mon, c.month) << c.text;
        EXPECT_EQ(date.tm_mday, c.day) << c.text;
        EXPECT_EQ(date.tm_wday, c.weekday) << c.text;
        EXPECT_EQ(date.tm_yday, c.yearDay) << c.text;
        // The hour is the sensitive check: applying today's daylight-saving state to a date in the
        // other season would shift midnight by one hour.
        EXPECT_EQ(date.tm_hour, 0) << c.text;
        EXPECT_EQ(date.tm_min, 0) << c.text;
        EXPECT_EQ(date.tm_sec, 0) << c.text;
    }
}

TEST(ParseDate, WrongShapesGiveTheZeroDate) {
    ScopedTimeZone zone(kCentralEurope);
    // The accepted shape is exactly ten characters with dots after the fourth and the seventh. The
    // texts break it by a null pointer, by length, by a missing leading zero or by one wrong
    // separator.
    const char* texts[] = {nullptr, "", "2024-01-31", "2024.1.31", "2024.01.311", "24.01.31", "2024.01,31"};
    for (const char* text : texts) {
        const tm date = TimeHelper::ParseYYYYMMDD(text);
        EXPECT_EQ(date.tm_year, 0) << (text ? text : "null");
        EXPECT_EQ(date.tm_mon, 0) << (text ? text : "null");
        // Day 0 tells a failure apart from a success, because even a parsed day 0 such as
        // 2024.03.00 comes out as the 29th.
        EXPECT_EQ(date.tm_mday, 0) << (text ? text : "null");
        EXPECT_EQ(date.tm_hour + date.tm_min + date.tm_sec, 0) << (text ? text : "null");
    }
}

TEST(FormatHHMM, DropsSecondsAndRejectsNonPositive) {
    struct Case {
        float seconds;
        const char* text;
        bool logs;
    };
    // The time is rounded to whole seconds before these are dropped: 119.6 becomes 120 and shows
    // 00:02, whereas 59.4 becomes 59 and shows 00:00. Zero gives the same text but counts as a bad
    // argument here and logs, unlike in u_time_HHMMSS.
    const Case cases[] = {
        {3661.f, "01:01", false},  {59.4f, "00:00", false}, {119.6f, "00:02", false},
        {90000.f, "25:00", false}, {0.f, "00:00", true},    {-1.f, "00:00", true},
        {NAN, "00:00", true},
    };
    for (const Case& c : cases) {
        eng::LogCapture log;
        EXPECT_EQ(TimeHelper::formatHHMM(c.seconds), c.text) << c.seconds;
        EXPECT_EQ(log.assertionCount(), c.logs ? 1u : 0u) << c.seconds;
    }
}

TEST(DatePattern, RunsOfLettersBecomePartsAndLengths) {
    // Both outputs start with values that differ from the expected ones, which proves that they
    // are reset even when there is no pattern to read.
    TimeHelper::EDatePart part = TimeHelper::EDP_YEAR;
    int count = 7;
    EXPECT_EQ(TimeHelper::ParseFormat(&part, &count, nullptr), nullptr);
    EXPECT_EQ(part, TimeHelper::EDP_NONE);
    EXPECT_EQ(count, 0);
    // An empty pattern ends like a null one, so a caller can loop on the returned pointer until it
    // is null.
    EXPECT_EQ(TimeHelper::ParseFormat(&part, &count, ""), nullptr);

    const char* format = "YYYY.MM";
    // The result points just behind the run that was read, and passing it back in continues with
    // the next run: first the four letters of the year, then the single dot.
    EXPECT_EQ(TimeHelper::ParseFormat(&part, &count, format), format + 4);
    EXPECT_EQ(part, TimeHelper::EDP_YEAR);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(TimeHelper::ParseFormat(&part, &count, format + 4), format + 5);
    EXPECT_EQ(part, TimeHelper::EDP_SEPARATOR);

    eng::LogCapture log;
    const char* unknown = "xx";
    // An unknown run is logged once for the whole run, and it is still consumed, so a loop over
    // the pattern moves on.
    EXPECT_EQ(TimeHelper::ParseFormat(&part, &count, unknown), unknown + 2);
    EXPECT_EQ(part, TimeHelper::EDP_NONE);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(log.assertionCount(), 1u);

    const tm date = march5th();
    EXPECT_EQ(TimeHelper::GetDatePartNumber(TimeHelper::EDP_NONE, &date), 0);
    EXPECT_EQ(TimeHelper::GetDatePartNumber(TimeHelper::EDP_SEPARATOR, &date), 0);
    EXPECT_EQ(TimeHelper::GetDatePartNumber(TimeHelper::EDP_YEAR, nullptr), 0);
    // The capture was not cleared, so this adds the three bad requests above, one entry each, to
    // the entry for the unknown run.
    EXPECT_EQ(log.assertionCount(), 4u);
}

TEST(DatePattern, DateToStringPadsEachRun) {
    struct Case {
        const char* format;
        const char* text;
        size_t assertions;
    };
    // The length of a run is a minimum width filled with zeros, never a cut: "YY" still gives 2024
    // and "MMM" gives 003. "D" is the day of the year counted from 0, "d" the day of the month.
    // Each dash in the last pattern is an unknown run, which adds one log entry and no text.
    const Case cases[] = {
        {nullptr, "2024.03.05", 0},
        {"dd.MM.YY", "05.03.2024", 0},
        {"hh:mm:ss", "09:07:03", 0},
        {"D", "64", 0},
        {"DDDD", "0064", 0},
        {"Y", "2024", 0},
        {"MMM", "003", 0},
        {"d  M", "5  3", 0},
        {"", "", 0},
        {"YYYY-MM-dd", "20240305", 2},
    };
    const tm date = march5th();
    for (const Case& c : cases) {
        eng::LogCapture log;
        EXPECT_EQ(TimeHelper::DateToString(&date, c.format), c.text) << (c.format ? c.format : "null");
        EXPECT_EQ(log.assertionCount(), c.assertions) << (c.format ? c.format : "null");
    }
}

TEST(DatePattern, NullDateMeansNow) {
    const tm now = TimeHelper::GetNow();
    // A null date is a valid request here, while GetDatePartNumber logs it and returns 0.
    EXPECT_EQ(TimeHelper::DateToString(nullptr, "YYYY"), std::to_string(now.tm_year + 1900));
}

}  // namespace
