// A Java part that fails to start, for the failed-start tests: start() throws, and with the property
// tovo.test.undescribable=true it throws an exception whose toString() throws too; with
// tovo.test.brokensetup=true the class's static set-up throws, so the class cannot even be found.
package com.brevanta.lib;

public final class JavaPart {
    static {
        if (Boolean.getBoolean("tovo.test.brokensetup")) throw new IllegalStateException("set-up broke");
    }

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
