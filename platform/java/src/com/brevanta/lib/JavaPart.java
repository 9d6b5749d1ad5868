// The app's Java part as a whole: brought up by the platform right after the VM starts, as a device
// starts an app's Java side before its native code runs, so the game's first calls find it ready.
package com.brevanta.lib;

public final class JavaPart {
    private JavaPart() {}

    // Opens the pending reminders (and arms those still ahead). Called once, from native code.
    public static void start() {
        NotifyHandler.start();
    }
}
