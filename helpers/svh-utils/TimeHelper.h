// Date helpers over the C library's broken-down local time: now, parsing "YYYY.MM.DD", clock texts and
// formatting a date by a pattern of letter runs. Stateless; main thread only (local-time conversion).
#pragma once

#include <ctime>
#include <string>

class TimeHelper {
public:
    // The parts a date pattern is made of; each is one run of equal letters.
    enum EDatePart {
        EDP_NONE = 0,         // empty pattern, or a letter that names no part
        EDP_SEPARATOR = 1,    // '.', ':' or ' ', copied as it stands
        EDP_MINUTE = 2,       // 'm'
        EDP_SECOND = 3,       // 's'
        EDP_HOUR = 4,         // 'h', 0-23
        EDP_DAY_OF_YEAR = 5,  // 'D', counted from 0
        EDP_DAY = 6,          // 'd', day of the month
        EDP_MONTH = 7,        // 'M', 1-12
        EDP_YEAR = 8,         // 'Y', the full year
    };

    // The current local time.
    static tm GetNow();

    // The local midnight of the date written as "YYYY.MM.DD" (exactly 10 characters, '.' at positions 4
    // and 7), normalised (weekday and day of the year filled in). Any other text gives today's record
    // with its date and time fields zeroed (day 0 of January 1900) and is not normalised.
    static tm ParseYYYYMMDD(const char* text);

    // "HH:MM" of `seconds` rounded to the nearest second, the remaining seconds dropped. An argument that
    // is not above 0 logs an assertion line and gives "00:00".
    static std::string formatHHMM(float seconds);

    // Reads the run of equal characters at the start of `format`: sets `*part` to the part it names
    // (EDP_NONE, with an assertion line, for an unknown letter) and `*count` to its length, and returns
    // the position just after it. A null or empty format sets EDP_NONE and 0 and returns null.
    static const char* ParseFormat(EDatePart* part, int* count, const char* format);

    // The number a date part shows for `date`; EDP_NONE and EDP_SEPARATOR log an assertion line and
    // give 0.
    static int GetDatePartNumber(EDatePart part, const tm* date);

    // `date` (now when null) written by `format` (default "YYYY.MM.dd"): each part run prints its number
    // zero-padded to the run's length, a separator run repeats its character, other runs print nothing.
    static std::string DateToString(const tm* date, const char* format);
};
