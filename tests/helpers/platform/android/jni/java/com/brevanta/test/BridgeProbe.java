// Java methods for the call bridge's tests: each records how it was called; some return values or
// throw, others have parameter kinds the bridge refuses to pass.
package com.brevanta.test;

import java.lang.ref.WeakReference;

public final class BridgeProbe {
    private static final StringBuilder s_calls = new StringBuilder();
    // The last string that crossed the bridge, to tell whether native code still holds a reference.
    private static WeakReference<String> s_lastString = new WeakReference<>(null);

    private BridgeProbe() {}

    private static synchronized void add(String call) {
        s_calls.append(call).append(';');
    }

    // The calls since the last take, as "name(args);" in order.
    public static synchronized String takeCalls() {
        final String calls = s_calls.toString();
        s_calls.setLength(0);
        return calls;
    }

    // Whether the last string passed in or handed out is gone after a full collection, so nothing
    // (such as a forgotten local reference) keeps it alive.
    public static boolean lastStringCollected() {
        for (int i = 0; i < 5 && s_lastString.get() != null; ++i) System.gc();
        return s_lastString.get() == null;
    }

    public static void none() {
        add("none()");
    }

    public static void record(String text) {
        add("record(" + text + ")");
        s_lastString = new WeakReference<>(text);
    }

    public static void kinds(int i, float f, double d, String s, Object o) {
        add("kinds(" + i + "," + f + "," + d + "," + s + "," + o + ")");
    }

    public static String echo(String text) {
        add("echo(" + text + ")");
        final String answer = "echo:" + text;
        s_lastString = new WeakReference<>(answer);
        return answer;
    }

    public static Object object() {
        add("object()");
        return new Object();
    }

    public static int twice(int i) {
        add("twice(" + i + ")");
        return 2 * i;
    }

    public static void fail(String why) {
        add("fail(" + why + ")");
        throw new IllegalStateException("outer: " + why, new IllegalArgumentException("inner cause"));
    }

    public static void flag(boolean b) {
        add("flag(" + b + ")");
    }

    public static void numbers(int[] values) {
        add("numbers(" + values.length + ")");
    }

    public void instanceMethod() {
        add("instanceMethod()");
    }
}
