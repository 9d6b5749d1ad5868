// The pending reminders on disk: a UTF-8 text file, replaced atomically on every save.
//
// Format: the header line "tovosport-reminders<TAB>1", then one line per reminder, sorted by due time:
//   due<TAB>identifier<TAB>message<TAB>title<TAB>extra
// where due is milliseconds since the epoch (UTC) and the text fields escape backslash, tab, line feed
// and carriage return as \\, \t, \n and \r.
package com.brevanta.lib;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.StringReader;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.AtomicMoveNotSupportedException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.BasicFileAttributes;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

final class PendingReminderFile {
    static final String FILE_NAME = "pending-reminders.tsv";
    static final String HEADER = "tovosport-reminders\t1";
    // A week of reminders takes a few hundred bytes; a file larger than this is not one of ours and is
    // set aside unread (reading it whole could exhaust the heap).
    static final long MAX_FILE_BYTES = 64 * 1024;
    static final String ASIDE_SUFFIX = ".corrupt";

    private final Path m_path;

    PendingReminderFile(Path path) {
        m_path = path;
    }

    Path path() {
        return m_path;
    }

    // The reminders in the file; empty when it does not exist. A file with a wrong header is ignored,
    // one that is not a regular file (a link, a pipe, a device, a directory) or is larger than
    // MAX_FILE_BYTES is moved aside to FILE.corrupt unread, and unreadable lines are skipped, each case
    // with one log line.
    List<Reminder> load() {
        final List<Reminder> result = new ArrayList<>();
        final List<String> lines;
        try {
            // The file is this store's own: what stands in its place is never followed, waited on (a
            // pipe's open blocks) or read without end.
            final BasicFileAttributes attributes =
                    Files.readAttributes(m_path, BasicFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
            if (!attributes.isRegularFile()) {
                setAside(kindOf(attributes) + " is not a pending-reminders file");
                return result;
            }
            // One byte past the bound tells a file that grew since its size was taken.
            final byte[] bytes = attributes.size() > MAX_FILE_BYTES ? null : readAtMost(MAX_FILE_BYTES + 1);
            if (bytes == null || bytes.length > MAX_FILE_BYTES) {
                setAside((bytes == null ? attributes.size() : bytes.length)
                         + " bytes is too large for a pending-reminders file");
                return result;
            }
            final String text = StandardCharsets.UTF_8.newDecoder().decode(ByteBuffer.wrap(bytes)).toString();
            lines = new BufferedReader(new StringReader(text)).lines().toList();
        } catch (NoSuchFileException e) {
            return result;
        } catch (IOException e) {
            Log.line("cannot read " + m_path + ": " + e.getMessage());
            return result;
        }
        if (lines.isEmpty() || !lines.get(0).equals(HEADER)) {
            Log.line("ignoring " + m_path + ": not a pending-reminders file");
            return result;
        }
        int broken = 0;
        for (int i = 1; i < lines.size(); ++i) {
            if (lines.get(i).isEmpty()) continue;
            final Reminder r = parseLine(lines.get(i));
            if (r == null)
                ++broken;
            else
                result.add(r);
        }
        if (broken > 0) Log.line("skipped " + broken + " unreadable line(s) in " + m_path);
        return result;
    }

    private static String kindOf(BasicFileAttributes attributes) {
        if (attributes.isSymbolicLink()) return "a symbolic link";
        if (attributes.isDirectory()) return "a directory";
        return "a pipe, device or socket";
    }

    // The file's first `limit` bytes (fewer when it is shorter), read without following a link.
    private byte[] readAtMost(long limit) throws IOException {
        final ByteBuffer buffer = ByteBuffer.allocate((int) limit);
        try (FileChannel in = FileChannel.open(m_path, StandardOpenOption.READ, LinkOption.NOFOLLOW_LINKS)) {
            while (buffer.hasRemaining() && in.read(buffer) >= 0) {}
        }
        return Arrays.copyOf(buffer.array(), buffer.position());
    }

    private void setAside(String why) {
        final Path aside = m_path.resolveSibling(m_path.getFileName() + ASIDE_SUFFIX);
        try {
            Files.move(m_path, aside, StandardCopyOption.REPLACE_EXISTING);
            Log.line("ignoring " + m_path + ": " + why + "; moved aside to " + aside);
        } catch (IOException e) {
            Log.line("ignoring " + m_path + ": " + why + "; could not move it aside: " + e.getMessage());
        }
    }

    // Replaces the file with `reminders`: writes a temporary file beside it, forces it to disk and
    // renames it over the old one, so a reader sees either the old or the new list.
    void save(List<Reminder> reminders) throws IOException {
        final StringBuilder text = new StringBuilder(HEADER).append('\n');
        for (Reminder r : reminders) text.append(formatLine(r)).append('\n');
        final Path dir = m_path.toAbsolutePath().getParent();
        Files.createDirectories(dir);
        final Path tmp = dir.resolve(m_path.getFileName() + ".tmp");
        // Created afresh, never opened through whatever was left or planted there (a link would make
        // the write land wherever it points); the rename then replaces a link at the file itself.
        Files.deleteIfExists(tmp);
        try (FileChannel out = FileChannel.open(tmp, StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE,
                                                LinkOption.NOFOLLOW_LINKS)) {
            final ByteBuffer bytes = ByteBuffer.wrap(text.toString().getBytes(StandardCharsets.UTF_8));
            while (bytes.hasRemaining()) out.write(bytes);
            out.force(true);
        }
        try {
            Files.move(tmp, m_path, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
        } catch (AtomicMoveNotSupportedException e) {
            Files.move(tmp, m_path, StandardCopyOption.REPLACE_EXISTING);
        }
        try (FileChannel d = FileChannel.open(dir, StandardOpenOption.READ)) {
            d.force(true);
        } catch (IOException e) {
            // Not every file system lets a directory be synced; the rename itself has happened.
        }
    }

    static String formatLine(Reminder r) {
        return r.dueMillis() + "\t" + escape(r.id()) + "\t" + escape(r.message()) + "\t" + escape(r.title()) + "\t"
                + escape(r.extra());
    }

    // The reminder of one line, or null when the line is not well formed.
    static Reminder parseLine(String line) {
        final String[] f = line.split("\t", -1);
        if (f.length != 5) return null;
        final long due;
        try {
            due = Long.parseLong(f[0]);
        } catch (NumberFormatException e) {
            return null;
        }
        final String id = unescape(f[1]), message = unescape(f[2]), title = unescape(f[3]), extra = unescape(f[4]);
        if (id == null || id.isEmpty() || message == null || title == null || extra == null) return null;
        return new Reminder(id, due, message, title, extra);
    }

    static String escape(String s) {
        final StringBuilder b = new StringBuilder(s.length());
        for (int i = 0; i < s.length(); ++i) {
            final char c = s.charAt(i);
            switch (c) {
                case '\\' -> b.append("\\\\");
                case '\t' -> b.append("\\t");
                case '\n' -> b.append("\\n");
                case '\r' -> b.append("\\r");
                default -> b.append(c);
            }
        }
        return b.toString();
    }

    // The text `s` stands for, or null for an unknown escape.
    static String unescape(String s) {
        final StringBuilder b = new StringBuilder(s.length());
        for (int i = 0; i < s.length(); ++i) {
            final char c = s.charAt(i);
            if (c != '\\') {
                b.append(c);
                continue;
            }
            if (++i == s.length()) return null;
            switch (s.charAt(i)) {
                case '\\' -> b.append('\\');
                case 't' -> b.append('\t');
                case 'n' -> b.append('\n');
                case 'r' -> b.append('\r');
                default -> {
                    return null;
                }
            }
        }
        return b.toString();
    }
}
