// Played mornings: calendar arithmetic, the stored list and the current week.
#include "Classes/Parents/PlayedDays.h"

#include <algorithm>
#include <cstdio>

#include "Classes/Parents/ParentSettings.h"
#include "engine/base/Log.h"
#include "helpers/svh-utils/SettingsManager.h"
#include "helpers/svh-utils/TimeHelper.h"

namespace played_days {

// Civil-from-days and days-from-civil in the manner of H. Hinnant's date algorithms (eras of 400 years).
int64_t toDays(const CivilDate& date) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    const int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    // Rounds down for negative years too, where plain division would round towards zero, so yoe
    // stays within 0-399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (date.month + 9) % 12;
    // Days before month mp (March = 0) come out as 0, 31, 61, 92 and so on, without a table of
    // month lengths.
    const int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 2027-01-04: era 5, yoe 26, doy 309, doe 9805, so 730485 + 9805 - 719468 = 20822.
    return era * 146097 + doe - 719468;
}

CivilDate fromDays(int64_t days) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    // Takes the leap days out before dividing by 365; without that the last day of an era (doe
    // 146096) would fall into year 400 instead of 399.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0)), month, day};
}

int weekday(const CivilDate& date) {
    const int64_t days = toDays(date);  // 1970-01-01 was a Thursday
    // The second branch keeps the remainder from going negative: day -5 gives 6, a Saturday. Day
    // 20822 (2027-01-04) gives 20826 % 7 = 1, a Monday.
    return static_cast<int>(days >= -4 ? (days + 4) % 7 : (days + 5) % 7 + 6);
}

std::string format(const CivilDate& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::optional<CivilDate> parse(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    // Digits are checked first, because std::stoi would throw on letters and accept signs or
    // leading blanks.
    for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const CivilDate date{std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)),
                         std::stoi(text.substr(8, 2))};
    if (date.month < 1 || date.month > 12 || date.day < 1) return std::nullopt;
    // A day past the month's end comes back from the round trip as another date: 2027-02-30
    // returns as 2027-03-02.
    if (fromDays(toDays(date)) != date) return std::nullopt;  // 2027-02-30 and the like
    return date;
}

std::vector<CivilDate> decode(const std::string& stored) {
    std::vector<CivilDate> dates;
    bool bad = false;
    size_t start = 0;
    while (start < stored.size()) {
        // Without a further blank, find gives npos, which min turns into the end of the text.
        const size_t end = std::min(stored.find(' ', start), stored.size());
        if (end > start) {
            if (const auto date = parse(stored.substr(start, end - start)))
                dates.push_back(*date);
            else
                bad = true;
        }
        start = end + 1;
    }
    if (bad)
        eng::engineLog("week: \"%s\" holds entries that are not dates; they are dropped", kPlayedDaysKey);
    // std::unique drops only neighbouring repeats, so the sort must come first; WeekPage's binary
    // search relies on this order as well.
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    return dates;
}

std::string encode(const std::vector<CivilDate>& dates) {
    std::string text;
    for (const CivilDate& date : dates) {
        if (!text.empty()) text += ' ';
        text += format(date);
    }
    return text;
}

std::vector<CivilDate> withDay(std::vector<CivilDate> dates, const CivilDate& today) {
    // Today goes out along with the later dates, so a second programme on the same day does not
    // add it twice.
    std::erase_if(dates, [&today](const CivilDate& date) { return date >= today; });
    dates.push_back(today);
    std::sort(dates.begin(), dates.end());
    // The list is ascending, so cutting at the front drops the oldest dates.
    if (dates.size() > kKept) dates.erase(dates.begin(), dates.end() - static_cast<std::ptrdiff_t>(kKept));
    return dates;
}

std::array<CivilDate, 7> weekOf(const CivilDate& today, int firstWeekday) {
    // Adding 7 keeps the remainder from going negative: on a Sunday (0) in a week that starts on
    // Monday (1), (0 - 1 + 7) % 7 = 6 days back.
    const int64_t start = toDays(today) - (weekday(today) - firstWeekday + 7) % 7;
    std::array<CivilDate, 7> week;
    for (int i = 0; i < 7; ++i) week[static_cast<size_t>(i)] = fromDays(start + i);
    return week;
}

int firstWeekdayFor(const std::string& langCode) {
    return langCode == "ru" ? 1 : 0;
}

CivilDate today() {
    // The C library counts years from 1900 and months from 0.
    const tm now = TimeHelper::GetNow();
    return {now.tm_year + 1900, now.tm_mon + 1, now.tm_mday};
}

std::vector<CivilDate> stored() {
    return decode(SettingsManager::getInstance()->getString(kPlayedDaysKey));
}

void recordToday() {
    // Rewrites the whole list, so entries that decode dropped are gone from the store after this.
    SettingsManager::getInstance()->setString(kPlayedDaysKey, encode(withDay(stored(), today())));
}

}  // namespace played_days
