// The pending reminders of one data directory: kept in memory, mirrored to the pending-reminders file
// and armed as timers, so a reminder that falls due while the app runs is shown.
//
// The caller's thread only changes memory and arms timers; the file is written on the reminders' own
// daemon thread (disk waits stay off the game's main thread), and flush() writes it at once.
package com.brevanta.lib;

import java.io.IOException;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ScheduledFuture;
import java.util.concurrent.ScheduledThreadPoolExecutor;
import java.util.concurrent.TimeUnit;
import java.util.function.LongSupplier;

final class ReminderService {
    // The identifier that cancels every pending reminder.
    static final String CANCEL_ALL = "ALL";

    private final PendingReminderFile m_file;
    private final ReminderDisplay m_display;
    private final LongSupplier m_clock;
    private final ScheduledThreadPoolExecutor m_thread;

    // Guarded by `this`.
    private final Map<String, Reminder> m_pending = new HashMap<>();
    private final Map<String, ScheduledFuture<?>> m_timers = new HashMap<>();
    private long m_version;
    private boolean m_saveQueued;

    // Guarded by m_fileLock: the version the file holds.
    private final Object m_fileLock = new Object();
    private long m_savedVersion;

    // Loads what `file` holds; reminders whose time passed while the app was not running are dropped
    // (one log line each), the others are armed. `clock` gives the time in epoch milliseconds.
    ReminderService(PendingReminderFile file, ReminderDisplay display, LongSupplier clock) {
        m_file = file;
        m_display = display;
        m_clock = clock;
        m_thread = new ScheduledThreadPoolExecutor(1, r -> {
            final Thread t = new Thread(r, "tovo-reminders");
            t.setDaemon(true);
            return t;
        });
        m_thread.setRemoveOnCancelPolicy(true);
        m_thread.setExecuteExistingDelayedTasksAfterShutdownPolicy(false);

        final long now = m_clock.getAsLong();
        synchronized (this) {
            for (Reminder r : m_file.load()) {
                if (r.dueMillis() <= now) {
                    Log.line("dropping reminder missed while not running: " + r.id());
                    ++m_version;
                    continue;
                }
                m_pending.put(r.id(), r);
                arm(r, r.dueMillis() - now);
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
        return ids.size();
    }

    // The pending reminders, soonest first.
    synchronized List<Reminder> pending() {
        final List<Reminder> list = new ArrayList<>(m_pending.values());
        list.sort(Comparator.comparingLong(Reminder::dueMillis).thenComparing(Reminder::id));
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
            for (ScheduledFuture<?> f : m_timers.values()) f.cancel(false);
            m_timers.clear();
        }
        m_thread.shutdown();
        flush();
    }

    private void changed() {
        ++m_version;
        queueSave();
    }

    private void queueSave() {
        if (m_saveQueued) return;
        m_saveQueued = true;
        m_thread.execute(this::flush);
    }

    private void arm(Reminder r, long delayMillis) {
        m_timers.put(r.id(), m_thread.schedule(() -> fire(r), Math.max(0, delayMillis), TimeUnit.MILLISECONDS));
    }

    private void disarm(String id) {
        final ScheduledFuture<?> f = m_timers.remove(id);
        if (f != null) f.cancel(false);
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
