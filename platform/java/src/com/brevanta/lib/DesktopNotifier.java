// Shows a due reminder as a desktop notification through the notify-send program, where the desktop
// has one. The program is started directly with its arguments (no shell), so no text of a reminder is
// ever read as a command; without the program nothing is shown (the due reminder is still logged).
package com.brevanta.lib;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;

final class DesktopNotifier implements ReminderDisplay {
    private final Path m_program;

    // `program` is the notifier to run, or null for none.
    DesktopNotifier(Path program) {
        m_program = program;
    }

    // The notify-send found on PATH, or a notifier that shows nothing.
    static DesktopNotifier fromPath() {
        final String path = System.getenv("PATH");
        if (path != null) {
            for (String dir : path.split(File.pathSeparator)) {
                if (dir.isEmpty()) continue;
                final Path candidate = Path.of(dir, "notify-send");
                if (Files.isRegularFile(candidate) && Files.isExecutable(candidate)) return new DesktopNotifier(candidate);
            }
        }
        return new DesktopNotifier(null);
    }

    Path program() {
        return m_program;
    }

    @Override
    public void show(Reminder reminder) {
        if (m_program == null) return;
        // "--" ends the options: a title that starts with '-' stays a title.
        final ProcessBuilder pb = new ProcessBuilder(m_program.toString(), "--app-name=tovosport", "--",
                                                     reminder.title(), reminder.message());
        pb.redirectInput(ProcessBuilder.Redirect.from(new File("/dev/null")));
        pb.redirectOutput(ProcessBuilder.Redirect.DISCARD);
        pb.redirectError(ProcessBuilder.Redirect.DISCARD);
        try {
            pb.start();
        } catch (IOException e) {
            Log.line("cannot run " + m_program + ": " + e.getMessage());
        }
    }
}
