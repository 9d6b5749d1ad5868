// The week's schedule at fixed local times: the launch runs in a child process under libfaketime
// (its wall clock frozen at the launch moment) and a time zone, and the test reads back the
// pending-reminders file and the trace. Every reminder must fall at 09:00 by the local clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "Classes/LocaManager.h"
#include "PendingRemindersFile.h"
#include "engine/services/FileUtils.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

// Seconds since the epoch of "YYYY-MM-DD HH:MM:SS" read as UTC.
int64_t utc(const char* text) {
    std::tm t{};
    EXPECT_NE(strptime(text, "%Y-%m-%d %H:%M:%S", &t), nullptr) << text;
    return static_cast<int64_t>(timegm(&t));
}

// Runs one launch at local time `fakeNow` in `tz`; returns the helper's exit code (-1: it hung).
int launchAt(const std::string& tz, const std::string& fakeNow, const std::string& dataDir,
             const std::string& trace) {
    tovo::test::ProcessSpec launch;
    launch.argv = {TOVO_REMINDERS_LAUNCH_HELPER, dataDir, trace};
    launch.environment = {
        "TZ=" + tz,
        std::string("LD_PRELOAD=") + TOVO_LIBFAKETIME,
        "FAKETIME=" + fakeNow,             // an absolute time freezes the wall clock there
        "FAKETIME_DONT_FAKE_MONOTONIC=1",  // the VM's timers keep running
        "FAKETIME_FORCE_MONOTONIC_FIX=0",  // else the VM's timed waits spin for seconds
        "NO_FAKE_STAT=1",                  // file times stay real (the VM checks its archive's)
        "TOVO_DATA_DIR=" + dataDir,
    };
    const int status = tovo::test::runProcess(launch, std::chrono::seconds(90));
    return status == 128 + SIGKILL ? -1 : status;  // killed: it did not finish in time
}

// One expected reminder: its moment in UTC and the key of its text.
struct Due {
    const char* utc;
    const char* key;
};

struct Case {
    const char* name;
    const char* launch;     // local time of the (last) launch
    const char* launchUtc;  // the same moment in UTC
    std::vector<Due> week;
    const char* earlierLaunch = nullptr;  // a launch before, into the same data directory
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name << " at " << c.launch;
}

class ReminderScheduleTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReminderScheduleTest, AllAtNineLocalTime) {
    const Case& c = GetParam();
    const tovo::test::TempDir dir;
    if (c.earlierLaunch) {
        ASSERT_EQ(launchAt("Europe/Berlin", c.earlierLaunch, dir.path().string(), dir.file("t0")), 0);
    }
    ASSERT_EQ(launchAt("Europe/Berlin", c.launch, dir.path().string(), dir.file("trace.jsonl")), 0);

    eng::FileUtils::getInstance()->setWritablePath(dir.path().string());
    LocaManager::getInstance()->setLangCode("en", "");
    const auto pending = tovo::test::readPendingReminders(dir.file("pending-reminders.tsv"));
    ASSERT_EQ(pending.size(), c.week.size());
    const std::string trace = tovo::test::TempDir::read(dir.file("trace.jsonl"));
    const int64_t launchMs = utc(c.launchUtc) * 1000;
    for (size_t i = 0; i < c.week.size(); ++i) {
        SCOPED_TRACE(c.week[i].utc);
        const std::string text = g_locaMgr->getValue(c.week[i].key);
        EXPECT_EQ(pending[i].dueMillis, utc(c.week[i].utc) * 1000);
        EXPECT_EQ(pending[i].message, text);
        EXPECT_EQ(pending[i].id, text + "tovoFitness");
        const std::string delay = "\"delay_ms\":" + std::to_string(pending[i].dueMillis - launchMs) + ",";
        EXPECT_NE(trace.find(delay), std::string::npos) << delay;
    }
    EXPECT_EQ(trace.find("\"sent\":false"), std::string::npos);
}

// Europe/Berlin: 09:00 local is 07:00 UTC in summer time, 08:00 UTC in winter time.
const Case kCases[] = {
    {"OneSecondBeforeNineGivesSevenTheFirstIn1000ms",
     "2026-07-06 08:59:59",
     "2026-07-06 06:59:59",
     {{"2026-07-06 07:00:00", "NOTIFY_MON"},
      {"2026-07-07 07:00:00", "NOTIFY_TUE"},
      {"2026-07-08 07:00:00", "NOTIFY_WED"},
      {"2026-07-09 07:00:00", "NOTIFY_THU"},
      {"2026-07-10 07:00:00", "NOTIFY_FRI"},
      {"2026-07-11 07:00:00", "NOTIFY_SUT"},
      {"2026-07-12 07:00:00", "NOTIFY_SUN"}}},
    {"AtNineTodayIsSkipped",
     "2026-07-06 09:00:00",
     "2026-07-06 07:00:00",
     {{"2026-07-07 07:00:00", "NOTIFY_TUE"},
      {"2026-07-08 07:00:00", "NOTIFY_WED"},
      {"2026-07-09 07:00:00", "NOTIFY_THU"},
      {"2026-07-10 07:00:00", "NOTIFY_FRI"},
      {"2026-07-11 07:00:00", "NOTIFY_SUT"},
      {"2026-07-12 07:00:00", "NOTIFY_SUN"}}},
    {"ThirtiethOfJuneRunsIntoJuly",
     "2026-06-30 07:15:00",
     "2026-06-30 05:15:00",
     {{"2026-06-30 07:00:00", "NOTIFY_TUE"},
      {"2026-07-01 07:00:00", "NOTIFY_WED"},
      {"2026-07-02 07:00:00", "NOTIFY_THU"},
      {"2026-07-03 07:00:00", "NOTIFY_FRI"},
      {"2026-07-04 07:00:00", "NOTIFY_SUT"},
      {"2026-07-05 07:00:00", "NOTIFY_SUN"},
      {"2026-07-06 07:00:00", "NOTIFY_MON"}}},
    {"YearEndRunsIntoTheNextYear",
     "2026-12-29 21:00:00",
     "2026-12-29 20:00:00",
     {{"2026-12-30 08:00:00", "NOTIFY_WED"},
      {"2026-12-31 08:00:00", "NOTIFY_THU"},
      {"2027-01-01 08:00:00", "NOTIFY_FRI"},
      {"2027-01-02 08:00:00", "NOTIFY_SUT"},
      {"2027-01-03 08:00:00", "NOTIFY_SUN"},
      {"2027-01-04 08:00:00", "NOTIFY_MON"}}},
    {"SaturdayBeforeNineThenSunday",
     "2026-07-11 06:30:00",
     "2026-07-11 04:30:00",
     {{"2026-07-11 07:00:00", "NOTIFY_SUT"},
      {"2026-07-12 07:00:00", "NOTIFY_SUN"},
      {"2026-07-13 07:00:00", "NOTIFY_MON"},
      {"2026-07-14 07:00:00", "NOTIFY_TUE"},
      {"2026-07-15 07:00:00", "NOTIFY_WED"},
      {"2026-07-16 07:00:00", "NOTIFY_THU"},
      {"2026-07-17 07:00:00", "NOTIFY_FRI"}}},
    {"SummerTimeBeginsInsideTheWeek",
     "2026-03-26 08:00:00",
     "2026-03-26 07:00:00",
     {{"2026-03-26 08:00:00", "NOTIFY_THU"},
      {"2026-03-27 08:00:00", "NOTIFY_FRI"},
      {"2026-03-28 08:00:00", "NOTIFY_SUT"},
      {"2026-03-29 07:00:00", "NOTIFY_SUN"},
      {"2026-03-30 07:00:00", "NOTIFY_MON"},
      {"2026-03-31 07:00:00", "NOTIFY_TUE"},
      {"2026-04-01 07:00:00", "NOTIFY_WED"}}},
    {"RelaunchTwoDaysLaterLeavesOnlyTheNewWeek",
     "2026-07-08 10:00:00",
     "2026-07-08 08:00:00",
     {{"2026-07-09 07:00:00", "NOTIFY_THU"},
      {"2026-07-10 07:00:00", "NOTIFY_FRI"},
      {"2026-07-11 07:00:00", "NOTIFY_SUT"},
      {"2026-07-12 07:00:00", "NOTIFY_SUN"},
      {"2026-07-13 07:00:00", "NOTIFY_MON"},
      {"2026-07-14 07:00:00", "NOTIFY_TUE"}},
     "2026-07-06 08:00:00"},
};

INSTANTIATE_TEST_SUITE_P(Launches, ReminderScheduleTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
