// The mornings a programme was played to its end: local calendar dates kept as a short list in the
// settings store ("playedDays"), and the week they are shown in. Dates are the local calendar day at the
// moment a programme ended, so a mark stays on the day the child lived it whatever the time zone does
// later. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A day of the proleptic Gregorian calendar.
struct CivilDate {
    int year = 1970;
    int month = 1;  // 1-12
    int day = 1;    // 1-31
    auto operator<=>(const CivilDate&) const = default;
};

namespace played_days {

// How many dates the store keeps: two weeks hold any current week.
inline constexpr size_t kKept = 14;

// Days since 1970-01-01 (negative before), and back.
int64_t toDays(const CivilDate& date);
CivilDate fromDays(int64_t days);
// 0 = Sunday .. 6 = Saturday.
int weekday(const CivilDate& date);

// "2027-01-04" and back; nullopt for anything else (also a day the month does not have).
std::string format(const CivilDate& date);
std::optional<CivilDate> parse(const std::string& text);

// The dates of a stored list, ascending and without repeats; entries that are not dates are dropped
// with one log line for the list.
std::vector<CivilDate> decode(const std::string& stored);
std::string encode(const std::vector<CivilDate>& dates);

// The list after a programme ended on `today`: today added; dates after today dropped (they were kept
// while the clock ran ahead, and would otherwise mark mornings still to come); the last kKept kept.
std::vector<CivilDate> withDay(std::vector<CivilDate> dates, const CivilDate& today);

// The seven days of the week holding `today`, starting on `firstWeekday` (0 = Sunday, 1 = Monday).
std::array<CivilDate, 7> weekOf(const CivilDate& today, int firstWeekday);
// The first day of the week for the game's language: Monday for Russian, Sunday for English (the
// convention of most English-language devices).
int firstWeekdayFor(const std::string& langCode);

// Today's local date (the C library's local time, so TZ and the system clock decide).
CivilDate today();
// Stores today in the settings store's list (the end of a programme).
void recordToday();
// The stored list (decoded).
std::vector<CivilDate> stored();

}  // namespace played_days
