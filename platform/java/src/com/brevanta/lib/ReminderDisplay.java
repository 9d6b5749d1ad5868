// Shows a reminder that has fallen due (a desktop notification, or a recorder in tests).
package com.brevanta.lib;

interface ReminderDisplay {
    // Called on the reminders' own thread; must not block for long.
    void show(Reminder reminder);
}
