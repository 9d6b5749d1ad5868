// The pending reminders of one data directory: kept in memory, mirrored to the pending-reminders file
// and armed as timers, so a reminder that falls due while the app runs is shown.
//
// The caller's thread only changes memory and arms timers; the file is written on the reminders' own
// daemon thread shortly after a change (disk waits stay off the game's main thread), and flush()
// writes it at once.
package com.brevanta.lib;

import java.io.IOException;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Timer;
import java.util.TimerTask;
import java.util.function.LongSupplier;

final class ReminderService {
    // The identifier that cancels every pending reminder.
    static final String CANCEL_ALL = "ALL";
    // Changes within this time are written together: a launch's cancel and week of pushes make one
    // write, not eight. flush() and the VM's shutdown write at once.
    static final long SAVE_DELAY_MILLIS = 100;
    // The latest a loaded reminder may fall due: the longest delay PushNotification can ask for. A later
    // one did not come from a push (or the clock was set far back) and is dropped.
    static final long MAX_DELAY_MILLIS = Integer.MAX_VALUE;

    private final PendingReminderFile m_file;
    private final ReminderDisplay m_display;
    private final LongSupplier m_clock;
    // One daemon thread for the timers and the file writes. A plain Timer rather than a scheduled
    // executor: it needs no method-handle machinery when first used (the game's launch, on its main
    // thread), and it waits by the wall clock, which is what a reminder's time of day is.
    private final Timer m_timer = new Timer("tovo-reminders", true);

    // Guarded by `this`.
    private final Map<String, Reminder> m_pending = new HashMap<>();
    private final Map<String, TimerTask> m_timers = new HashMap<>();
    private long m_version;
    private boolean m_saveQueued;
    private boolean m_closed;

    // Guarded by m_fileLock: the version the file holds.
    private final Object m_fileLock = new Object();
    private long m_savedVersion;

    // No lambdas or method references here: each costs a bootstrap on first use, and the first use is
    // the game's launch on its main thread.
    private static final Comparator<Reminder> SOONEST_FIRST = new Comparator<Reminder>() {
        @Override
        public int compare(Reminder a, Reminder b) {
            final int byDue = Long.compare(a.dueMillis(), b.dueMillis());
            return byDue != 0 ? byDue : a.id().compareTo(b.id());
        }
    };

    // Tasks catch what they throw: an exception would end the timer's thread.
    private final class FireTask extends TimerTask {
        private final Reminder m_reminder;

        FireTask(Reminder reminder) {
            m_reminder = reminder;
        }

        @Override
        public void run() {
            try {
                fire(m_reminder);
            } catch (RuntimeException e) {
                Log.line("reminder " + m_reminder.id() + " failed: " + e);
            }
        }
    }

    private final class FlushTask extends TimerTask {
        @Override
        public void run() {
            try {
                flush();
            } catch (RuntimeException e) {
                Log.line("writing the reminders failed: " + e);
            }
        }
    }

    // Loads what `file` holds; reminders whose time passed while the app was not running, or that fall
    // due more than MAX_DELAY_MILLIS ahead, are dropped (one log line each), the others are armed. No
    // content of the file keeps the service from starting. `clock` gives the time in epoch milliseconds.
    ReminderService(PendingReminderFile file, ReminderDisplay display, LongSupplier clock) {
        m_file = file;
        m_display = display;
        m_clock = clock;
        final long now = m_clock.getAsLong();
        List<Reminder> loaded;
        try {
            loaded = m_file.load();
        } catch (RuntimeException e) {
            Log.line("cannot load " + m_file.path() + ": " + e);
            loaded = List.of();
        }
        synchronized (this) {
            for (Reminder r : loaded) {
                if (r.dueMillis() <= now) {
                    Log.line("dropping reminder missed while not running: " + r.id());
                    ++m_version;
                    continue;
                }
                final long delay = r.dueMillis() - now;
                if (delay > MAX_DELAY_MILLIS) {
                    Log.line("dropping reminder due too far ahead (" + r.dueMillis() + "): " + r.id());
                    ++m_version;
                    continue;
                }
                try {
                    arm(r, delay);
                } catch (RuntimeException e) {
                    Log.line("dropping reminder that cannot be armed: " + r.id() + ": " + e);
                    ++m_version;
                    continue;
                }
                m_pending.put(r.id(), r);
            }
            if (m_version != 0) queueSave();
        }
    }

    // Adds a reminder shown `delayMillis` from now; one already pending under `id` is replaced.
    synchronized void push(long delayMillis, String id, String message, String title, String extra) {
        final Reminder r = new Reminder(id, m_clock.getAsLong() + delayMillis, message, title, extra);
        disarm(id);
        m_pending.put(id, r);
        arm(r, delayMillis);
        changed();
    }

    // Removes the reminder pending under `id`, or every one for "ALL". Returns how many were removed.
    synchronized int cancel(String id) {
        final List<String> ids = CANCEL_ALL.equals(id) ? new ArrayList<>(m_pending.keySet())
                                                       : (m_pending.containsKey(id) ? List.of(id) : List.of());
        for (String each : ids) {
            disarm(each);
            m_pending.remove(each);
        }
        if (!ids.isEmpty()) changed();
        if (ids.size() > 1) m_timer.purge();
        return ids.size();
    }

    // The pending reminders, soonest first.
    synchronized List<Reminder> pending() {
        final List<Reminder> list = new ArrayList<>(m_pending.values());
        list.sort(SOONEST_FIRST);
        return list;
    }

    // Writes the file now if it is behind the pending reminders.
    void flush() {
        synchronized (m_fileLock) {
            final List<Reminder> snapshot;
            final long version;
            synchronized (this) {
                m_saveQueued = false;
                if (m_version == m_savedVersion) return;
                snapshot = pending();
                version = m_version;
            }
            try {
                m_file.save(snapshot);
                m_savedVersion = version;
            } catch (IOException | RuntimeException e) {
                Log.line("cannot write " + m_file.path() + ": " + e);
            }
        }
    }

    // Flushes and stops the timers; the service is not used afterwards.
    void close() {
        synchronized (this) {
            m_timers.clear();
            m_closed = true;
        }
        m_timer.cancel();
        flush();
    }

    private void changed() {
        ++m_version;
        queueSave();
    }

    private void queueSave() {
        if (m_saveQueued || m_closed) return;
        m_saveQueued = true;
        m_timer.schedule(new FlushTask(), SAVE_DELAY_MILLIS);
    }

    private void arm(Reminder r, long delayMillis) {
        if (m_closed) return;
        final FireTask task = new FireTask(r);
        m_timer.schedule(task, Math.max(0, delayMillis));
        m_timers.put(r.id(), task);
    }

    private void disarm(String id) {
        final TimerTask task = m_timers.remove(id);
        if (task != null) task.cancel();
    }

    // On the reminders' thread: shows `r` unless it was replaced or cancelled in the meantime.
    private void fire(Reminder r) {
        synchronized (this) {
            if (m_pending.get(r.id()) != r) return;
            m_pending.remove(r.id());
            m_timers.remove(r.id());
            ++m_version;
        }
        Log.line("reminder due: " + r.title() + ": " + r.message());
        try {
            m_display.show(r);
        } catch (RuntimeException e) {
            Log.line("cannot show reminder " + r.id() + ": " + e);
        }
        flush();
    }
}
