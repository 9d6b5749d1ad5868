// A mutation fuzzer for the pending-reminders file and the service that starts from it. The loader is
// Java, out of libFuzzer's reach, so this drives it directly: seeds from a corpus folder, random edits
// (bytes flipped, inserted, deleted, spliced; numbers at their limits; huge lines), each result written
// to a file and loaded. Load must never throw, the service must always start and close, and every
// reminder that loads must survive a write and a second load unchanged. Now and then the input sits behind
// links planted at the file and at its temporary file instead: neither may be read or written through.
// A failing input is kept.
//
// Arguments as libFuzzer's: -max_total_time=SECONDS, -artifact_prefix=DIR/, then corpus folders.
package com.brevanta.lib;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Random;

public final class PendingRemindersFuzz {
    private static final String[] SPECIAL = {
        "0", "-1", "1", "9223372036854775807", "-9223372036854775808", "9223372036854775808", "2147483647",
        "2147483648", "\\", "\\t", "\\x", "\t", "\n", "\r", "tovosport-reminders\t1\n", "\u00ff", "\ud83d\ude00",
    };

    public static void main(String[] args) throws Exception {
        double seconds = 30;
        String artifacts = "";
        final List<byte[]> seeds = new ArrayList<>();
        for (String a : args) {
            if (a.startsWith("-max_total_time=")) {
                seconds = Double.parseDouble(a.substring("-max_total_time=".length()));
            } else if (a.startsWith("-artifact_prefix=")) {
                artifacts = a.substring("-artifact_prefix=".length());
            } else if (!a.startsWith("-")) {
                try (var files = Files.list(Path.of(a))) {
                    for (Path p : (Iterable<Path>) files::iterator) seeds.add(Files.readAllBytes(p));
                }
            }
        }
        if (seeds.isEmpty()) seeds.add("tovosport-reminders\t1\n".getBytes(StandardCharsets.UTF_8));

        // In memory where the machine offers it: every save forces the file to disk.
        final Path shm = Path.of("/dev/shm");
        final Path dir = Files.isDirectory(shm) ? Files.createTempDirectory(shm, "reminders-fuzz")
                                                : Files.createTempDirectory("reminders-fuzz");
        final Path file = dir.resolve(PendingReminderFile.FILE_NAME);
        final PrintStream err = System.err;
        // The loader's log lines would drown the report; a failure prints its own.
        System.setErr(new PrintStream(OutputStream.nullOutputStream()));
        final Random random = new Random(seeds.size() * 7919L + 20261224L);
        final long end = System.nanoTime() + (long) (seconds * 1e9);
        long runs = 0;
        while (System.nanoTime() < end) {
            final byte[] input = mutate(seeds.get(random.nextInt(seeds.size())), seeds, random);
            try {
                check(file, input, random);
            } catch (Throwable t) {
                final Path kept = Path.of(artifacts + "crash-reminders-" + runs);
                Files.write(kept, input);
                System.setErr(err);
                err.println("fuzz-reminders: " + t + " on input kept as " + kept);
                t.printStackTrace(err);
                System.exit(1);
            }
            ++runs;
        }
        System.setErr(err);
        err.println("Done " + runs + " runs in " + (long) seconds + " second(s)");
        Files.deleteIfExists(file);
        Files.deleteIfExists(file.resolveSibling(file.getFileName() + PendingReminderFile.ASIDE_SUFFIX));
        Files.deleteIfExists(dir);
    }

    private static void check(Path file, byte[] input, Random random) throws IOException {
        Files.deleteIfExists(file.resolveSibling(file.getFileName() + PendingReminderFile.ASIDE_SUFFIX));
        if (random.nextInt(8) == 0) {
            checkPlantedLinks(file, input);
            return;
        }
        Files.write(file, input);
        final PendingReminderFile store = new PendingReminderFile(file);
        final List<Reminder> loaded = store.load();
        for (Reminder r : loaded) {
            final Reminder again = PendingReminderFile.parseLine(PendingReminderFile.formatLine(r));
            if (!r.equals(again)) throw new AssertionError("a loaded reminder does not survive a write: " + r);
        }
        store.save(loaded);
        if (!new PendingReminderFile(file).load().equals(loaded)) throw new AssertionError("save then load differs");

        Files.write(file, input);
        final ReminderService service = new ReminderService(new PendingReminderFile(file), r -> {}, () -> 1798189200000L);
        service.close();
    }

    // The input behind a link planted at the file and at its temporary file: the file's link is set
    // aside unread, and neither link is written through.
    private static void checkPlantedLinks(Path file, byte[] input) throws IOException {
        final Path victim = file.resolveSibling("victim");
        final Path tmp = file.resolveSibling(file.getFileName() + ".tmp");
        Files.write(victim, input);
        Files.deleteIfExists(file);
        Files.createSymbolicLink(file, victim);
        Files.deleteIfExists(tmp);
        Files.createSymbolicLink(tmp, victim);
        final PendingReminderFile store = new PendingReminderFile(file);
        if (!store.load().isEmpty()) throw new AssertionError("a link at the file was read through");
        store.save(List.of(new Reminder("id", 1, "m", "t", "")));
        if (!Arrays.equals(input, Files.readAllBytes(victim))) throw new AssertionError("a link was written through");
        if (!Files.isRegularFile(file, LinkOption.NOFOLLOW_LINKS)) throw new AssertionError("the file is still a link");
        Files.delete(victim);
        Files.deleteIfExists(file.resolveSibling(file.getFileName() + PendingReminderFile.ASIDE_SUFFIX));
    }

    private static byte[] mutate(byte[] seed, List<byte[]> seeds, Random random) {
        final ByteArrayOutputStream out = new ByteArrayOutputStream();
        byte[] data = seed.clone();
        final int edits = 1 + random.nextInt(8);
        for (int e = 0; e < edits; ++e) {
            final int at = data.length == 0 ? 0 : random.nextInt(data.length + 1);
            out.reset();
            switch (random.nextInt(6)) {
                case 0 -> {  // flip a byte
                    if (data.length > 0) data[Math.min(at, data.length - 1)] ^= (byte) (1 << random.nextInt(8));
                    continue;
                }
                case 1 -> {  // delete a run
                    final int n = Math.min(data.length - at, 1 + random.nextInt(16));
                    out.write(data, 0, at);
                    out.write(data, at + n, data.length - at - n);
                }
                case 2 -> {  // insert a special token
                    out.write(data, 0, at);
                    out.writeBytes(SPECIAL[random.nextInt(SPECIAL.length)].getBytes(StandardCharsets.UTF_8));
                    out.write(data, at, data.length - at);
                }
                case 3 -> {  // splice in part of another seed
                    final byte[] other = seeds.get(random.nextInt(seeds.size()));
                    final int from = other.length == 0 ? 0 : random.nextInt(other.length);
                    out.write(data, 0, at);
                    out.write(other, from, Math.min(other.length - from, 1 + random.nextInt(64)));
                    out.write(data, at, data.length - at);
                }
                case 4 -> {  // duplicate a run (many lines, long lines)
                    final int n = Math.min(data.length - at, 1 + random.nextInt(128));
                    out.write(data, 0, at + n);
                    for (int k = random.nextInt(4) == 0 ? 600 : 2; k > 0; --k) out.write(data, at, n);
                    out.write(data, at + n, data.length - at - n);
                }
                default -> {  // a random byte
                    out.write(data, 0, at);
                    out.write(random.nextInt(256));
                    out.write(data, at, data.length - at);
                }
            }
            data = out.toByteArray();
        }
        return data;
    }
}
