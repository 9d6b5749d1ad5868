// Date helpers: now, "YYYY.MM.DD" parsing, "HH:MM" texts and pattern formatting.
#include "helpers/svh-utils/TimeHelper.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "helpers/svh-utils/ClockParts.h"
#include "helpers/svh-utils/StringUtils.h"

namespace {

// A decimal number at the start of `piece`, as strtol reads it; 0 when there is none.
int readDecimal(const std::string& piece) {
    // Base 10 is given explicitly so that a leading zero does not mean octal: "08" reads as 8.
    return static_cast<int>(std::strtol(piece.c_str(), nullptr, 10));
}

}  // namespace

tm TimeHelper::GetNow() {
    const time_t now = std::time(nullptr);
    tm local{};
    // The reentrant form fills this function's own record instead of the C library's shared one,
    // which a later call could overwrite.
    localtime_r(&now, &local);
    return local;
}

tm TimeHelper::ParseYYYYMMDD(const char* text) {
    // A rejected text returns this record with day 0. A normalised date has a day from 1 to 31, so
    // tm_mday tells the two results apart.
    tm date = GetNow();
    date.tm_sec = 0;
    date.tm_min = 0;
    date.tm_hour = 0;
    date.tm_mday = 0;
    date.tm_mon = 0;
    date.tm_year = 0;
    // The length is tested before the characters at 4 and 7 are read, so a short text is never
    // indexed past its end.
    if (!text || std::strlen(text) != 10 || text[4] != '.' || text[7] != '.') return date;

    const std::vector<std::string> pieces = u_split_string(text, '.');
    if (pieces.size() < 3) return date;  // cannot happen for this shape; kept as a guard
    // The record counts years from 1900 and months from 0: "2024.02.30" is stored as year 124,
    // month 1, day 30.
    date.tm_year = readDecimal(pieces[0]) - 1900;
    date.tm_mon = readDecimal(pieces[1]) - 1;
    date.tm_mday = readDecimal(pieces[2]);
    // Let the C library decide daylight saving for the parsed day: the flag of "now" would shift a
    // date in the other season by an hour, off its midnight.
    date.tm_isdst = -1;
    // Called for its effect on the record, not for its result: it carries overflowing days into
    // the next month, so "2024.02.30" becomes 1 March 2024, and fills in the weekday and day of
    // the year.
    std::mktime(&date);
    return date;
}

std::string TimeHelper::formatHHMM(float seconds) {
    // Written as a negated comparison so that NaN is caught here as well.
    if (!(seconds > 0)) {
        ENG_ASSERT_LOG();
        return "00:00";
    }
    // Rounding comes before the seconds are dropped, so 3599.6 gives "01:00", while 59.4 gives
    // "00:00".
    const ClockParts parts = u_clock_parts(seconds);
    return u_string_format("%02d:%02d", parts.hours, parts.minutes);
}

const char* TimeHelper::ParseFormat(EDatePart* part, int* count, const char* format) {
    if (!ENG_CHECK(part != nullptr && count != nullptr)) return nullptr;
    *part = EDP_NONE;
    *count = 0;
    if (!format || *format == '\0') return nullptr;

    const char c = *format;
    // The scan cannot run past the text: `c` is not zero here, so the terminating zero ends the
    // run at the latest.
    const char* end = format;
    while (*end == c) ++end;

    switch (c) {
        case '.':
        case ':':
        case ' ':
            *part = EDP_SEPARATOR;
            break;
        case 'm':
            *part = EDP_MINUTE;
            break;
        case 's':
            *part = EDP_SECOND;
            break;
        case 'h':
            *part = EDP_HOUR;
            break;
        case 'D':
            *part = EDP_DAY_OF_YEAR;
            break;
        case 'd':
            *part = EDP_DAY;
            break;
        case 'M':
            *part = EDP_MONTH;
            break;
        case 'Y':
            *part = EDP_YEAR;
            break;
        default:
            // The part stays EDP_NONE, but the count and the returned position still cover the
            // run, so a caller that loops moves past the unknown letters.
            ENG_ASSERT_LOG();
            break;
    }
    *count = static_cast<int>(end - format);
    return end;
}

int TimeHelper::GetDatePartNumber(EDatePart part, const tm* date) {
    if (!ENG_CHECK(date != nullptr)) return 0;
    switch (part) {
        case EDP_MINUTE:
            return date->tm_min;
        case EDP_SECOND:
            return date->tm_sec;
        case EDP_HOUR:
            return date->tm_hour;
        case EDP_DAY_OF_YEAR:
            return date->tm_yday;
        case EDP_DAY:
            return date->tm_mday;
        case EDP_MONTH:
            // The record holds months as 0 to 11 and, below, years since 1900; both are turned
            // back into the numbers people write.
            return date->tm_mon + 1;
        case EDP_YEAR:
            return date->tm_year + 1900;
        case EDP_NONE:
        case EDP_SEPARATOR:
            break;
    }
    ENG_ASSERT_LOG();
    return 0;
}

std::string TimeHelper::DateToString(const tm* date, const char* format) {
    // Declared at function level because `date` may point to it until the end of the formatting.
    tm now{};
    if (!date) {
        now = GetNow();
        date = &now;
    }
    if (!format) format = "YYYY.MM.dd";

    std::string result;
    EDatePart part = EDP_NONE;
    int count = 0;
    // During each pass `format` still points at the start of the run just read and `cursor` just
    // past it; a null cursor means the pattern is used up.
    for (const char* cursor = ParseFormat(&part, &count, format); cursor;
         cursor = ParseFormat(&part, &count, format)) {
        if (part == EDP_SEPARATOR) {
            result.append(static_cast<size_t>(count), *format);
        } else if (part != EDP_NONE) {
            // The doubled percent sign yields a second format: a run of 2 gives "%02d", which
            // prints month 3 as "03". The width is a minimum, so "YY" still prints 2024 in full.
            const std::string pattern = u_string_format("%%0%dd", count);
            u_string_append_format(result, pattern.c_str(), GetDatePartNumber(part, date));
        }
        // Moved on only after the run is handled, since the separator branch reads its character
        // from `format`.
        format = cursor;
    }
    return result;
}
