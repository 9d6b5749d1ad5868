// The weekly reminders: the two Java requests and the week's schedule from the local calendar.
#include "NotificationHelper.h"

#include <cstdint>
#include <ctime>
#include <vector>

#include "Classes/LocaManager.h"
#include "JavaCallManager.h"
#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/core/Boxed.h"
#include "engine/services/JavaVM.h"

namespace {

constexpr const char* kNotifyClass = "com/brevanta/lib/NotifyHandler";
// The parameters are, in order, the delay, identifier, message, title and extra. SchedulePopup
// must add its arguments in the same order, because four of the five are strings and a swap among
// them would still match the signature.
constexpr const char* kPushSignature =
    "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
constexpr const char* kCancelSignature = "(Ljava/lang/String;)V";
constexpr const char* kReminderTitle = "tovoFitness";
constexpr const char* kCancelAll = "ALL";

// Reminder texts by weekday, 0 = Sunday as in the calendar's tm_wday.
constexpr const char* kWeekdayKeys[7] = {"NOTIFY_SUN", "NOTIFY_MON", "NOTIFY_TUE", "NOTIFY_WED",
                                         "NOTIFY_THU", "NOTIFY_FRI", "NOTIFY_SUT"};

}  // namespace

void CNotificationHelper::SchedulePopup(std::string message, std::string title, std::string extra,
                                        unsigned int delay) {
    const std::string identifier = message + title + extra;
    // Stays false when there is no manager, GetMethod returns null or the call fails. The trace
    // event is written in each of these cases.
    bool sent = false;
    if (g_javaCallManager != nullptr) {
        if (JavaCall* call =
                g_javaCallManager->GetMethod(kNotifyClass, "PushNotification", kPushSignature, true)) {
            eng::Array* args = eng::Array::create();
            // Java's int is signed, so the delay must stay below 2^31 ms, about 24.8 days. The
            // weekly schedule stays under seven days, or 604800000 ms.
            args->addObject(eng::Integer::create(static_cast<int>(delay)));
            args->addObject(eng::String::create(identifier));
            args->addObject(eng::String::create(message));
            args->addObject(eng::String::create(title));
            args->addObject(eng::String::create(extra));
            sent = call->Run(args, nullptr);
        }
    }
    eng::trace::Event("notify.push")
        .add("id", identifier)
        .add("delay_ms", static_cast<int64_t>(delay))
        .add("message", message)
        .add("title", title)
        .add("sent", sent);
}

void CNotificationHelper::UnschedulePopup(std::string identifier) {
    bool sent = false;
    if (g_javaCallManager != nullptr) {
        if (JavaCall* call =
                g_javaCallManager->GetMethod(kNotifyClass, "CancelNotification", kCancelSignature, true)) {
            eng::Array* args = eng::Array::create();
            args->addObject(eng::String::create(identifier));
            sent = call->Run(args, nullptr);
        }
    }
    eng::trace::Event("notify.cancel").add("id", identifier).add("sent", sent);
}

bool CanScheduleReminders() {
    return eng::JniHelper::getJavaVM() != nullptr;
}

void ScheduleWeeklyReminders() {
    CNotificationHelper helper;
    // Cancelling comes first because identifiers contain the text: a reminder pushed earlier with
    // another wording would not be replaced by the new one. It also precedes the check below, so
    // without g_locaMgr the old reminders are cancelled and none are added.
    helper.UnschedulePopup(kCancelAll);
    if (!ENG_CHECK(g_locaMgr != nullptr)) return;

    std::vector<std::string> texts;
    // Keeps the Sunday-first order of the keys, so that tm_wday can index the list directly.
    for (const char* key : kWeekdayKeys) texts.push_back(g_locaMgr->getValue(key));

    const std::time_t clock = std::time(nullptr);
    std::tm now{};
    localtime_r(&clock, &now);
    for (int day = 0; day < 7; ++day) {
        std::tm target{};
        target.tm_year = now.tm_year;
        target.tm_mon = now.tm_mon;
        // On 29 January with day = 5 this gives 34, which mktime turns into 3 February.
        target.tm_mday = now.tm_mday + day;  // mktime carries it into the next month or year
        target.tm_hour = 9;
        // The C library decides whether daylight-saving time applies on that date, so the reminder
        // comes at 09:00 by the clock in summer too, also across a change inside the week.
        target.tm_isdst = -1;
        // Besides the time, mktime fills in target.tm_wday, which is 0 until then. The weekday
        // text below must therefore be chosen after this call.
        const std::time_t targetTime = std::mktime(&target);
        // mktime may rewrite its argument, so it works on a copy and `now` stays the same for the
        // remaining days.
        std::tm nowCopy = now;
        const std::time_t nowTime = std::mktime(&nowCopy);
        if (targetTime == static_cast<std::time_t>(-1) || nowTime == static_cast<std::time_t>(-1)) continue;
        const double seconds = std::difftime(targetTime, nowTime);
        // Only today's 09:00 can be past. At 10:00 the difference is -3600 and today is skipped,
        // leaving six reminders; at 08:00 it is 3600, a delay of 3600000 ms.
        if (seconds <= 0) continue;
        const auto delay = static_cast<uint32_t>(seconds * 1000.0);
        helper.SchedulePopup(texts[static_cast<size_t>(target.tm_wday)], kReminderTitle, "", delay);
    }
}
