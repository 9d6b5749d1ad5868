// One pending reminder: what is shown, and when (milliseconds since the epoch).
package com.brevanta.lib;

record Reminder(String id, long dueMillis, String message, String title, String extra) {}
