// The in-process Java VM: starts OpenJDK through its invocation interface with the app's Java classes
// on the class path and publishes it to the engine (eng::JniHelper). One VM per process.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace eng::java {

// How to start the VM. Empty fields mean "the sensible default".
struct VMDesc {
    // The app's classes (a jar or a class folder); empty: findAppClassPath().
    std::string appClassPath;
    // Further class path entries after the app's (tests add their own classes here).
    std::vector<std::string> extraClassPath;
    // The user's data directory, handed to the Java part as the property tovo.dataDir;
    // empty: eng::FileUtils::getWritablePath().
    std::string dataDir;
    // The VM library; empty: findLibjvm().
    std::string libjvm;
    // Further VM options such as "-Xcheck:jni", after the defaults.
    std::vector<std::string> options;
};

// Starts the VM, publishes it with eng::JniHelper::setJavaVM and brings up the app's Java part
// (com/brevanta/lib/JavaPart.start: the pending reminders are opened); the calling thread becomes
// attached and should be the main thread. Returns the VM, or null with one log line when the VM library or
// the app's classes are missing or the VM does not start; the game then runs without Java. Once a
// VM runs, later calls return it and ignore `desc`. A VM that failed or was stopped is not retried:
// the invocation interface allows one VM per process. Main thread only.
JavaVM* startVM(const VMDesc& desc = {});

// Stops the VM at the end of the process (Java shutdown hooks run, pending files are written) and
// clears the engine's handle. Waits for the VM's non-daemon threads. Main thread only.
void stopVM();

// The app's Java classes: $TOVO_JAVA_CLASSPATH, else tovo-java.jar beside the executable, else the jar
// of the build tree; "" when none of them exists.
std::string findAppClassPath();

// The VM library: $TOVO_LIBJVM, else $JAVA_HOME/lib/server/libjvm.so, else the JDK the build used;
// "" when none of them exists.
std::string findLibjvm();

}  // namespace eng::java
