// A small test harness for the Java part: named cases, assertions, and the closing count line.
package com.brevanta.lib;

import java.util.Objects;

final class Check {
    interface Body {
        void run() throws Exception;
    }

    private int m_passed;
    private int m_failed;

    void test(String name, Body body) {
        try {
            body.run();
            ++m_passed;
            System.out.println("[ OK ] " + name);
        } catch (Throwable t) {
            ++m_failed;
            System.out.println("[FAIL] " + name + ": " + t);
            t.printStackTrace(System.out);
        }
    }

    // Prints "N passed, N failed" and returns the process exit code.
    int finish() {
        System.out.println(m_passed + " passed, " + m_failed + " failed");
        return m_failed == 0 ? 0 : 1;
    }

    static void equal(Object expected, Object actual) {
        if (!Objects.equals(expected, actual))
            throw new AssertionError("expected <" + expected + "> but was <" + actual + ">");
    }

    static void that(boolean condition, String what) {
        if (!condition) throw new AssertionError(what);
    }
}
