// A Java part that fails to start, for the failed-start tests: start() throws, and with the property
// tovo.test.undescribable=true it throws an exception whose toString() throws too.
package com.brevanta.lib;

public final class JavaPart {
    private JavaPart() {}

    static final class Undescribable extends RuntimeException {
        private static final long serialVersionUID = 1L;

        @Override
        public String toString() {
            throw new IllegalStateException("toString() fails as well");
        }
    }

    public static void start() {
        if (Boolean.getBoolean("tovo.test.undescribable")) throw new Undescribable();
        throw new IllegalStateException("no reminders today\nsecond line");
    }
}
