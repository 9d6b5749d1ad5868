// The Java part's diagnostic lines, on standard error beside the native logs.
package com.brevanta.lib;

final class Log {
    private Log() {}

    static void line(String text) {
        System.err.println("NotifyHandler: " + text);
    }
}
