// The weekly reminders: local notifications scheduled through the app's Java part at every launch.
// Main thread only.
#pragma once

#include <string>

#include "engine/core/Node.h"

// Hands reminder requests to the Java class com/brevanta/lib/NotifyHandler. Keeps no data; a failed
// lookup or call is logged by the Java call bridge and not reported.
class CNotificationHelper : public eng::Node {
public:
    // Asks Java to show `message` under `title` in `delay` milliseconds. The reminder's identifier is
    // message + title + extra, so pushing the same texts again replaces the pending one.
    void SchedulePopup(std::string message, std::string title, std::string extra, unsigned int delay);
    // Asks Java to cancel the reminder of `identifier`; "ALL" cancels every pending one.
    void UnschedulePopup(std::string identifier);
};

// The launch's scheduling: cancels every pending reminder, then schedules one at 09:00 local time on
// each of the coming seven days whose 09:00 is still ahead, each with its weekday's text (through
// g_locaMgr) and the title "tovoFitness". Needs g_javaCallManager and g_locaMgr.
void ScheduleWeeklyReminders();

// True when this build can schedule reminders at all: its Java part runs (a browser has none, and a
// desktop whose VM failed to start has none either). Waits for a VM start under way.
bool CanScheduleReminders();
