// The app's local notifications, called from native code: schedule a reminder after a delay, cancel
// one or all. On the desktop the pending reminders live in the pending-reminders file of the user's
// data directory and are shown while the app runs (see ReminderService).
package com.brevanta.lib;

import java.nio.file.Path;
import java.util.function.LongSupplier;

public final class NotifyHandler {
    private static ReminderService s_service;  // guarded by NotifyHandler.class
    private static String s_dataDir;           // guarded by NotifyHandler.class; null: the default
    private static boolean s_hookAdded;        // guarded by NotifyHandler.class

    private NotifyHandler() {}

    // Shows `message` under `title` in `delayMillis` milliseconds; a reminder already pending under
    // `identifier` is replaced. `extra` is kept with the reminder. A null or empty identifier or a negative
    // delay is refused with one log line; null texts count as empty.
    public static void PushNotification(int delayMillis, String identifier, String message, String title, String extra) {
        if (identifier == null || identifier.isEmpty()) {
            Log.line("PushNotification without an identifier ignored");
            return;
        }
        if (delayMillis < 0) {
            Log.line("PushNotification with a negative delay ignored: " + identifier);
            return;
        }
        service().push(delayMillis, identifier, orEmpty(message), orEmpty(title), orEmpty(extra));
    }

    // Cancels the reminder pending under `identifier`; "ALL" cancels every pending reminder.
    public static void CancelNotification(String identifier) {
        if (identifier == null) {
            Log.line("CancelNotification without an identifier ignored");
            return;
        }
        service().cancel(identifier);
    }

    // Opens the pending reminders of the data directory now rather than at the first call.
    public static void start() {
        service();
    }

    // Uses `dir` for the pending reminders from now on (null: the default directory). The reminders of
    // the previous directory are written out and their timers stopped.
    public static synchronized void setDataDir(String dir) {
        if (s_service != null) {
            s_service.close();
            s_service = null;
        }
        s_dataDir = dir;
    }

    // Writes the pending-reminders file now if it is behind (it is otherwise written moments after a
    // change, and at shutdown of the VM).
    public static void flush() {
        final ReminderService service;
        synchronized (NotifyHandler.class) {
            service = s_service;
        }
        if (service != null) service.flush();
    }

    // The file the pending reminders are kept in.
    public static synchronized String pendingFile() {
        return file().path().toString();
    }

    // The data directory: setDataDir's, else the tovo.dataDir property, else TOVO_DATA_DIR, else
    // $XDG_DATA_HOME/tovosport, else ~/.local/share/tovosport.
    static synchronized Path dataDir() {
        if (s_dataDir != null && !s_dataDir.isEmpty()) return Path.of(s_dataDir);
        final String property = System.getProperty("tovo.dataDir");
        if (property != null && !property.isEmpty()) return Path.of(property);
        final String env = System.getenv("TOVO_DATA_DIR");
        if (env != null && !env.isEmpty()) return Path.of(env);
        final String xdg = System.getenv("XDG_DATA_HOME");
        if (xdg != null && !xdg.isEmpty()) return Path.of(xdg, "tovosport");
        return Path.of(System.getProperty("user.home"), ".local", "share", "tovosport");
    }

    private static PendingReminderFile file() {
        return new PendingReminderFile(dataDir().resolve(PendingReminderFile.FILE_NAME));
    }

    private static synchronized ReminderService service() {
        if (s_service == null) {
            s_service = new ReminderService(file(), DesktopNotifier.fromPath(), new SystemClock());
            if (!s_hookAdded) {
                Runtime.getRuntime().addShutdownHook(new FlushAtShutdown());
                s_hookAdded = true;
            }
        }
        return s_service;
    }

    // Named classes rather than lambdas: no bootstrap cost on the game's first call.
    private static final class SystemClock implements LongSupplier {
        @Override
        public long getAsLong() {
            return System.currentTimeMillis();
        }
    }

    private static final class FlushAtShutdown extends Thread {
        FlushAtShutdown() {
            super("tovo-reminders-flush");
        }

        @Override
        public void run() {
            flush();
        }
    }

    private static String orEmpty(String s) {
        return s == null ? "" : s;
    }
}
