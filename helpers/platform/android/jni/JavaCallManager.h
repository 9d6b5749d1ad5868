// The Java call bridge's entry object: finds static methods of the app's Java part and owns the
// main thread's Java environment. Created once at launch and never destroyed. Main thread only.
#pragma once

#include <jni.h>

#include <string>

#include "JavaCall.h"

class JavaCallManager {
public:
    // Stores the new manager in g_javaCallManager.
    JavaCallManager();
    JavaCallManager(const JavaCallManager&) = delete;
    JavaCallManager& operator=(const JavaCallManager&) = delete;

    // The method `methodName` with the JNI `signature` of the class `className` ("com/x/Name"), looked
    // up as a static method when `isStatic` is set. Returns an autoreleased call; a call without class
    // or method (logged) when there is no Java VM or the class or method is not found; null when a
    // name is null, the signature does not parse, or it has arguments the bridge cannot pass.
    JavaCall* GetMethod(const char* className, const char* methodName, const char* signature, bool isStatic);

    // The Java environment of the thread that first asks (the main thread), obtained and cached on
    // first use; null when no Java VM runs.
    static JNIEnv* GetJavaEnv();
    // Attaches the calling thread to the Java VM, storing its environment in m_javaEnv.
    static void AttachCurrentThread();
    // True when a Java exception is pending on `env`; it is then logged with its causes and cleared.
    // False for a null environment.
    static bool ExceptionCheck(JNIEnv* env);
    // Logs the exception's trace with its chain of causes.
    static void DumpException(jthrowable exception);

    // Whether the verbose log lines are written; launch switches it on.
    bool m_verbose = false;

    static JNIEnv* m_javaEnv;
};

// The manager created at launch.
extern JavaCallManager* g_javaCallManager;

// Appends to `text` a readable trace of `exception` and its causes: the exception's text, then one
// indented line per stack frame, each cause introduced by "Caused by: ". The method identifiers are
// Throwable.getCause, Throwable.getStackTrace, Throwable.toString and StackTraceElement.toString.
// A Java exception raised while building the text is cleared and ends it.
void _append_exception_trace_messages(std::string& text, jthrowable exception, jmethodID getCause,
                                      jmethodID getStackTrace, jmethodID throwableToString,
                                      jmethodID frameToString);
