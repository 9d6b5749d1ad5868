// Tests of the Java part's own logic: the pending-reminders file, the reminder service (replacing,
// cancelling, falling due, missed reminders), the native entry points' argument checks and the desktop
// notifier's process start.
package com.brevanta.lib;

import java.io.ByteArrayOutputStream;
import java.io.FileOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.attribute.BasicFileAttributes;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.concurrent.CompletableFuture;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;
import java.util.concurrent.atomic.AtomicLong;
import java.util.function.Predicate;
import java.util.stream.Stream;

public final class JavaPartTests {
    private JavaPartTests() {}

    // A display that records what it was asked to show.
    static final class Recorder implements ReminderDisplay {
        final List<Reminder> shown = new ArrayList<>();
        final CountDownLatch first = new CountDownLatch(1);

        @Override
        public synchronized void show(Reminder r) {
            shown.add(r);
            first.countDown();
        }
    }

    public static void main(String[] args) throws Exception {
        final Check t = new Check();
        final Path root = Files.createTempDirectory("tovo-java-test");
        try {
            fileTests(t, root.resolve("file"));
            plantedTests(t, root.resolve("planted"));
            serviceTests(t, root.resolve("service"));
            handlerTests(t, root.resolve("handler"));
            notifierTests(t, root.resolve("notifier"));
        } finally {
            deleteTree(root);
        }
        System.exit(t.finish());
    }

    static void fileTests(Check t, Path dir) {
        t.test("file: every text survives a round trip", () -> {
            final PendingReminderFile f = new PendingReminderFile(dir.resolve("a").resolve(PendingReminderFile.FILE_NAME));
            final List<Reminder> list = List.of(
                    new Reminder("Доброе утро!tovoFitness", 1_783_321_200_000L, "Доброе утро!", "tovoFitness", ""),
                    new Reminder("tab\there", 5L, "line\nbreak\r", "back\\slash \\t", "\\"));
            f.save(list);
            Check.equal(list, f.load());
            Check.that(!Files.exists(f.path().resolveSibling(PendingReminderFile.FILE_NAME + ".tmp")), "temp file left");
            final List<String> lines = Files.readAllLines(f.path(), StandardCharsets.UTF_8);
            Check.equal(PendingReminderFile.HEADER, lines.get(0));
            Check.equal(3, lines.size());
        });
        t.test("file: missing file loads as empty", () -> {
            Check.equal(List.of(), new PendingReminderFile(dir.resolve("none.tsv")).load());
        });
        t.test("file: broken content is skipped, good lines kept", () -> {
            final Path p = dir.resolve("broken.tsv");
            Files.createDirectories(dir);
            Files.writeString(p, PendingReminderFile.HEADER + "\n"
                    + "12\tgood\tm\tt\te\n"
                    + "x\tbad-due\tm\tt\te\n"
                    + "13\ttoo\tfew\n"
                    + "14\tbad\\qescape\tm\tt\te\n"
                    + "15\t\tempty-id\tt\te\n"
                    + "\n", StandardCharsets.UTF_8);
            Check.equal(List.of(new Reminder("good", 12, "m", "t", "e")), new PendingReminderFile(p).load());
            Files.writeString(p, "something else\n12\tgood\tm\tt\te\n", StandardCharsets.UTF_8);
            Check.equal(List.of(), new PendingReminderFile(p).load());
        });
        t.test("file: a file larger than any real one is set aside unread; one at the limit loads", () -> {
            Files.createDirectories(dir);
            final String good = PendingReminderFile.HEADER + "\n12\tgood\tm\tt\te\n";
            for (long size : new long[] {PendingReminderFile.MAX_FILE_BYTES, PendingReminderFile.MAX_FILE_BYTES + 1}) {
                final Path p = dir.resolve("size-" + size + ".tsv");
                final String text = good + "\n".repeat((int) (size - good.length()));
                Files.writeString(p, text, StandardCharsets.UTF_8);
                final List<Reminder> loaded = new PendingReminderFile(p).load();
                final Path aside = p.resolveSibling(p.getFileName() + PendingReminderFile.ASIDE_SUFFIX);
                if (size == PendingReminderFile.MAX_FILE_BYTES) {
                    Check.equal(List.of(new Reminder("good", 12, "m", "t", "e")), loaded);
                    Check.that(!Files.exists(aside), "a file at the limit set aside");
                } else {
                    Check.equal(List.of(), loaded);
                    Check.that(!Files.exists(p), "the oversized file is still in the way");
                    Check.equal(text, Files.readString(aside, StandardCharsets.UTF_8));
                }
            }
        });
    }

    // One thing planted at the file or at its temporary file: how to make it, the reason the one log line
    // gives (null: nothing is set aside, the good list loads), and whether the aside copy is what was
    // planted.
    record Planted(String what, PlantAction plant, String reason, Predicate<Path> kept) {}

    interface PlantAction {
        void run(Path file, Path victim) throws Exception;
    }

    static void mknod(String... arguments) throws Exception {
        Check.equal(0, new ProcessBuilder(arguments).inheritIO().start().waitFor());
    }

    static boolean isRoot() {
        try {
            return Integer.valueOf(0).equals(Files.getAttribute(Path.of("/proc/self"), "unix:uid"));
        } catch (Exception e) {
            return false;
        }
    }

    static boolean isOther(Path p) {
        try {
            return Files.readAttributes(p, BasicFileAttributes.class, LinkOption.NOFOLLOW_LINKS).isOther();
        } catch (java.io.IOException e) {
            return false;
        }
    }

    // The Java part's log lines while `body` runs.
    static List<String> logLines(Check.Body body) throws Exception {
        final PrintStream saved = System.err;
        final ByteArrayOutputStream captured = new ByteArrayOutputStream();
        System.setErr(new PrintStream(captured, true, StandardCharsets.UTF_8));
        try {
            body.run();
        } finally {
            System.setErr(saved);
        }
        return captured.toString(StandardCharsets.UTF_8).lines().toList();
    }

    // Whatever is planted at the file or at its temporary file is set aside or replaced, never followed,
    // waited on or read without end; the next save writes a regular file in its place and nothing outside
    // the store's file changes.
    static void plantedTests(Check t, Path dir) {
        final String good = PendingReminderFile.HEADER + "\n12\tgood\tm\tt\te\n";
        final Predicate<Path> nothing = aside -> !Files.exists(aside, LinkOption.NOFOLLOW_LINKS);
        final List<Planted> cases = new java.util.ArrayList<>(List.of(
                new Planted("a link at the temporary file",
                        (file, victim) -> Files.createSymbolicLink(file.resolveSibling(file.getFileName() + ".tmp"), victim),
                        null, nothing),
                new Planted("a link at the file", (file, victim) -> Files.createSymbolicLink(file, victim),
                        "a symbolic link is not a pending-reminders file", Files::isSymbolicLink),
                new Planted("a pipe", (file, victim) -> mknod("mkfifo", file.toString()),
                        "a pipe, device or socket is not a pending-reminders file",
                        JavaPartTests::isOther),
                new Planted("a directory", (file, victim) -> Files.createDirectories(file.resolve("inside")),
                        "a directory is not a pending-reminders file", aside -> Files.isDirectory(aside.resolve("inside"))),
                new Planted("a file larger than any real one",
                        (file, victim) -> Files.writeString(file, good + "\n".repeat((int) PendingReminderFile.MAX_FILE_BYTES)),
                        "bytes is too large for a pending-reminders file", Files::isRegularFile)));
        if (isRoot()) {  // only root may make a device node
            cases.add(new Planted("a device (/dev/null's)", (file, victim) -> mknod("mknod", file.toString(), "c", "1", "3"),
                    "a pipe, device or socket is not a pending-reminders file", JavaPartTests::isOther));
        }
        for (Planted c : cases) {
            t.test("file: planted " + c.what() + " is set aside, never followed or waited on", () -> {
                final Path at = dir.resolve(c.what().replace(' ', '-'));
                Files.createDirectories(at);
                final Path victim = Files.writeString(at.resolve("victim.tsv"), good, StandardCharsets.UTF_8);
                final Path file = at.resolve(PendingReminderFile.FILE_NAME);
                final Path aside = file.resolveSibling(file.getFileName() + PendingReminderFile.ASIDE_SUFFIX);
                c.plant().run(file, victim);
                final PendingReminderFile f = new PendingReminderFile(file);
                final List<String> logged = logLines(() -> {
                    final CompletableFuture<List<Reminder>> loading = CompletableFuture.supplyAsync(f::load);
                    try {
                        Check.equal(List.of(), loading.get(5, TimeUnit.SECONDS));
                    } catch (TimeoutException e) {
                        new FileOutputStream(file.toFile()).close();  // ends the wait on the pipe
                        throw new AssertionError("the load waited on the pipe");
                    }
                });
                if (c.reason() == null) {
                    Check.equal(List.of(), logged);
                } else {
                    Check.equal(1, logged.size());
                    Check.that(logged.get(0).contains(c.reason()), "logged: " + logged);
                    Check.that(!Files.exists(file, LinkOption.NOFOLLOW_LINKS), "the planted thing is still in the way");
                }
                Check.that(c.kept().test(aside), "the aside copy is not what was planted");
                final List<Reminder> list = List.of(new Reminder("new", 5L, "m", "t", ""));
                f.save(list);
                Check.that(Files.isRegularFile(file, LinkOption.NOFOLLOW_LINKS), "the file is not a regular file");
                Check.that(!Files.exists(file.resolveSibling(file.getFileName() + ".tmp"), LinkOption.NOFOLLOW_LINKS),
                           "temp file left");
                Check.equal(good, Files.readString(victim, StandardCharsets.UTF_8));
                Check.equal(list, f.load());
            });
        }
    }

    static void serviceTests(Check t, Path dir) {
        final long hour = 3_600_000L;
        final AtomicLong now = new AtomicLong(1_000_000_000L);

        t.test("service: push replaces the same identifier and is written to the file", () -> {
            final PendingReminderFile f = new PendingReminderFile(dir.resolve("push").resolve(PendingReminderFile.FILE_NAME));
            final ReminderService s = new ReminderService(f, new Recorder(), now::get);
            s.push(2 * hour, "a", "first", "T", "");
            s.push(hour, "b", "other", "T", "x");
            s.push(3 * hour, "a", "second", "T", "");
            s.flush();
            final List<Reminder> expected = List.of(new Reminder("b", now.get() + hour, "other", "T", "x"),
                                                    new Reminder("a", now.get() + 3 * hour, "second", "T", ""));
            Check.equal(expected, s.pending());
            Check.equal(expected, f.load());
            s.close();
        });
        t.test("service: cancel one, an unknown one, then ALL", () -> {
            final PendingReminderFile f = new PendingReminderFile(dir.resolve("cancel").resolve(PendingReminderFile.FILE_NAME));
            final ReminderService s = new ReminderService(f, new Recorder(), now::get);
            for (String id : List.of("a", "b", "c")) s.push(hour, id, id, "T", "");
            Check.equal(1, s.cancel("b"));
            Check.equal(0, s.cancel("nope"));
            Check.equal(0, s.cancel("all"));  // only the exact word cancels everything
            Check.equal(2, s.pending().size());
            Check.equal(2, s.cancel("ALL"));
            s.flush();
            Check.equal(List.of(), f.load());
            Check.that(Files.exists(f.path()), "file written after cancel");
            s.close();
        });
        t.test("service: a due reminder is shown once and leaves the file", () -> {
            final PendingReminderFile f = new PendingReminderFile(dir.resolve("due").resolve(PendingReminderFile.FILE_NAME));
            final Recorder shown = new Recorder();
            final ReminderService s = new ReminderService(f, shown, now::get);
            // The replaced and the cancelled timers would fire after 150 ms; they must not.
            s.push(30, "soon", "Время зарядки!", "tovoFitness", "");
            s.push(hour, "later", "later", "tovoFitness", "");
            s.push(150, "replaced", "old", "T", "");
            s.push(hour, "replaced", "new", "T", "");
            s.push(150, "cancelled", "x", "T", "");
            s.cancel("cancelled");
            Check.that(shown.first.await(10, TimeUnit.SECONDS), "due reminder shown");
            Thread.sleep(400);
            synchronized (shown) {
                Check.equal(1, shown.shown.size());
                Check.equal("Время зарядки!", shown.shown.get(0).message());
            }
            s.flush();
            Check.equal(List.of("later", "replaced"), f.load().stream().map(Reminder::id).toList());
            s.close();
        });
        t.test("service: reminders missed while not running are dropped at load", () -> {
            final PendingReminderFile f = new PendingReminderFile(dir.resolve("missed").resolve(PendingReminderFile.FILE_NAME));
            f.save(List.of(new Reminder("past", now.get() - 1, "m", "t", ""),
                           new Reminder("future", now.get() + hour, "m", "t", "")));
            final Recorder shown = new Recorder();
            final ReminderService s = new ReminderService(f, shown, now::get);
            Check.equal(List.of("future"), s.pending().stream().map(Reminder::id).toList());
            s.flush();
            Check.equal(List.of("future"), f.load().stream().map(Reminder::id).toList());
            s.close();
            Check.equal(0, shown.shown.size());
        });
        t.test("service: reminders due beyond the longest push are dropped at load, the others armed", () -> {
            final PendingReminderFile f = new PendingReminderFile(dir.resolve("far").resolve(PendingReminderFile.FILE_NAME));
            final long longest = ReminderService.MAX_DELAY_MILLIS;
            f.save(List.of(new Reminder("soon", now.get() + hour, "m", "t", ""),
                           new Reminder("longest", now.get() + longest, "m", "t", ""),
                           new Reminder("beyond", now.get() + longest + 1, "m", "t", ""),
                           new Reminder("end-of-time", Long.MAX_VALUE, "m", "t", "")));
            final ReminderService s = new ReminderService(f, new Recorder(), now::get);
            Check.equal(List.of("soon", "longest"), s.pending().stream().map(Reminder::id).toList());
            s.push(hour * 2, "pushed", "m", "t", "");  // the service works on
            s.flush();
            Check.equal(List.of("soon", "pushed", "longest"), f.load().stream().map(Reminder::id).toList());
            s.close();
        });
        t.test("service: an unwritable directory is logged and memory kept", () -> {
            final Path blocker = dir.resolve("blocker");
            Files.createDirectories(dir);
            Files.writeString(blocker, "a file where the directory should be");
            final ReminderService s = new ReminderService(
                    new PendingReminderFile(blocker.resolve(PendingReminderFile.FILE_NAME)), new Recorder(), now::get);
            s.push(hour, "a", "m", "t", "");
            s.flush();
            Check.equal(1, s.pending().size());
            s.close();
        });
    }

    static void handlerTests(Check t, Path dir) {
        final int hour = 3_600_000;
        t.test("handler: missing identifiers and negative delays refused, null texts kept as empty", () -> {
            NotifyHandler.setDataDir(dir.toString());
            try {
                NotifyHandler.PushNotification(hour, "kept", "m", "t", "e");
                NotifyHandler.PushNotification(hour, null, "m", "t", "");
                NotifyHandler.PushNotification(hour, "", "m", "t", "");
                NotifyHandler.PushNotification(-1, "negative", "m", "t", "");
                NotifyHandler.PushNotification(2 * hour, "nulls", null, null, null);
                NotifyHandler.CancelNotification(null);  // refused, not taken for "ALL"
                NotifyHandler.CancelNotification("");
                NotifyHandler.flush();
                final List<Reminder> pending = new PendingReminderFile(Path.of(NotifyHandler.pendingFile())).load();
                Check.equal(List.of("kept", "nulls"), pending.stream().map(Reminder::id).toList());
                final Reminder kept = pending.get(0), nulls = pending.get(1);
                Check.equal(List.of("m", "t", "e"), List.of(kept.message(), kept.title(), kept.extra()));
                Check.equal(List.of("", "", ""), List.of(nulls.message(), nulls.title(), nulls.extra()));
            } finally {
                NotifyHandler.setDataDir(null);
            }
        });
    }

    static void notifierTests(Check t, Path dir) {
        t.test("notifier: texts reach the program verbatim, without a shell", () -> {
            Files.createDirectories(dir);
            final Path out = dir.resolve("args.txt");
            final Path script = dir.resolve("notify-send");
            Files.writeString(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out + ".part'\n"
                    + "mv '" + out + ".part' '" + out + "'\n");
            Files.setPosixFilePermissions(script, PosixFilePermissions.fromString("rwx------"));
            final String title = "-n $(touch " + dir.resolve("pwned") + ")";
            final String message = "Зарядка; `touch " + dir.resolve("pwned") + "` && echo \"hi\"";
            new DesktopNotifier(script).show(new Reminder("id", 0, message, title, ""));
            for (int i = 0; i < 500 && !Files.exists(out); ++i) Thread.sleep(10);
            Check.equal(List.of("--app-name=tovosport", "--", title, message), Files.readAllLines(out, StandardCharsets.UTF_8));
            Check.that(!Files.exists(dir.resolve("pwned")), "a reminder's text ran as a command");
        });
        t.test("notifier: a missing program shows nothing and does not throw", () -> {
            new DesktopNotifier(dir.resolve("no-such-program")).show(new Reminder("id", 0, "m", "t", ""));
            new DesktopNotifier(null).show(new Reminder("id", 0, "m", "t", ""));
        });
    }

    static void deleteTree(Path root) throws Exception {
        if (!Files.exists(root)) return;
        try (Stream<Path> walk = Files.walk(root)) {
            for (Path p : walk.sorted(Comparator.reverseOrder()).toList()) Files.deleteIfExists(p);
        }
    }
}
