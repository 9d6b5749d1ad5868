// Starting and stopping the in-process Java VM (loaded with dlopen, so a missing JDK is a log line at
// run time rather than a loader failure).
#include "JavaRuntime.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"
#include "engine/services/JavaVM.h"

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer settings for any process that runs the VM (ASAN_OPTIONS / LSAN_OPTIONS still override):
// - the VM handles SIGSEGV, SIGBUS, SIGFPE and SIGILL itself (implicit null checks, safepoint polls,
//   stack banging), so the address sanitizer must leave those signals to it;
// - clock fakes preloaded by tests (libfaketime) come before the sanitizer's runtime;
// - the leak check's scan of thread-local storage faults on the VM's threads, and the VM keeps its
//   own allocations where the scan cannot see them, so those are not reported as leaks; neither is
//   the dynamic loader's list it keeps after closing a library that stays loaded;
// - intercept_tls_get_addr=0 as in every executable of the build (cmake/SanitizerOptions.cpp, whose weak
//   defaults these replace).
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:allow_user_segv_handler=1:"
           "verify_asan_link_order=0:intercept_tls_get_addr=0";
}
extern "C" const char* __lsan_default_options() {
    return "use_tls=0:intercept_tls_get_addr=0";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:/lib/jvm/\nleak:_dl_map_object_deps\n";
}
#endif

namespace eng::java {
namespace {

constexpr const char* kTag = "java";

enum class VMState { None, Running, Failed, Stopped };
VMState s_state = VMState::None;

bool exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

std::string envOrEmpty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string executableDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

using CreateJavaVMFn = jint (*)(JavaVM**, void**, void*);

// The text of `thrown` (its toString()) on one line, or a placeholder when it cannot be read. Every
// step is checked and nothing is left pending: a failing toString() must not spoil the caller's log.
std::string describeThrowable(JNIEnv* env, jthrowable thrown) {
    std::string text = "(its text could not be read)";
    jclass cls = env->GetObjectClass(thrown);
    jmethodID toString = cls != nullptr ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
    jstring str = toString != nullptr && !env->ExceptionCheck()
                      ? static_cast<jstring>(env->CallObjectMethod(thrown, toString))
                      : nullptr;
    const char* chars =
        str != nullptr && !env->ExceptionCheck() ? env->GetStringUTFChars(str, nullptr) : nullptr;
    if (chars != nullptr) {
        text = chars;
        env->ReleaseStringUTFChars(str, chars);
        for (char& c : text)
            if (c == '\n' || c == '\r') c = ' ';
    }
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (str != nullptr) env->DeleteLocalRef(str);
    if (cls != nullptr) env->DeleteLocalRef(cls);
    return text;
}

// Brings the app's Java part up (com/brevanta/lib/JavaPart.start), as a device does before the app's
// native code runs. A class path without it (tests of other classes) is fine; a failure is one line.
void startJavaPart(JNIEnv* env) {
    jclass part = env->FindClass("com/brevanta/lib/JavaPart");
    if (part == nullptr) {
        jthrowable thrown = env->ExceptionOccurred();
        env->ExceptionClear();
        // Only a class that is not there is the quiet case; one whose static set-up threw has failed.
        jclass notFound = env->FindClass("java/lang/NoClassDefFoundError");
        const bool missing = thrown == nullptr || notFound == nullptr || env->IsInstanceOf(thrown, notFound);
        if (env->ExceptionCheck()) env->ExceptionClear();
        if (missing) {
            engineLog("no com/brevanta/lib/JavaPart on the class path: the app's Java part is not started");
        } else {
            systemLog(LogPriority::Warn, kTag, "the app's Java part failed to start: %s",
                      describeThrowable(env, thrown).c_str());
        }
        if (notFound != nullptr) env->DeleteLocalRef(notFound);
        if (thrown != nullptr) env->DeleteLocalRef(thrown);
        return;
    }
    jmethodID start = env->GetStaticMethodID(part, "start", "()V");
    if (start != nullptr) env->CallStaticVoidMethod(part, start);
    if (jthrowable thrown = env->ExceptionOccurred()) {
        env->ExceptionClear();
        const std::string what = describeThrowable(env, thrown);
        env->DeleteLocalRef(thrown);
        systemLog(LogPriority::Warn, kTag, "the app's Java part failed to start: %s", what.c_str());
    }
    env->DeleteLocalRef(part);
}

}  // namespace

std::string findAppClassPath() {
    const std::string fromEnv = envOrEmpty("TOVO_JAVA_CLASSPATH");
    if (!fromEnv.empty()) return fromEnv;
    const std::string dir = executableDir();
    if (!dir.empty() && exists(dir + "/tovo-java.jar")) return dir + "/tovo-java.jar";
    if (exists(TOVO_BUILD_JAVA_JAR)) return TOVO_BUILD_JAVA_JAR;
    return {};
}

std::string findLibjvm() {
    const std::string fromEnv = envOrEmpty("TOVO_LIBJVM");
    if (!fromEnv.empty()) return fromEnv;
    const std::string home = envOrEmpty("JAVA_HOME");
    if (!home.empty() && exists(home + "/lib/server/libjvm.so")) return home + "/lib/server/libjvm.so";
    if (exists(TOVO_BUILD_LIBJVM)) return TOVO_BUILD_LIBJVM;
    return {};
}

JavaVM* startVM(const VMDesc& desc) {
    if (s_state == VMState::Running) return JniHelper::getJavaVM();
    if (s_state != VMState::None) return nullptr;

    std::string classPath = desc.appClassPath.empty() ? findAppClassPath() : desc.appClassPath;
    // Every entry must be there: a class path that names nothing would only fail later, class by class.
    std::vector<std::string> entries{classPath};
    entries.insert(entries.end(), desc.extraClassPath.begin(), desc.extraClassPath.end());
    for (const std::string& entry : entries) {
        if (!exists(entry)) {
            systemLog(LogPriority::Warn, kTag, "no Java classes at '%s': running without Java",
                      entry.c_str());
            return nullptr;
        }
    }
    for (const std::string& extra : desc.extraClassPath) classPath += ":" + extra;

    const std::string libjvm = desc.libjvm.empty() ? findLibjvm() : desc.libjvm;
    void* lib = libjvm.empty() ? nullptr : ::dlopen(libjvm.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        systemLog(LogPriority::Warn, kTag, "cannot load the Java VM library '%s': %s: running without Java",
                  libjvm.c_str(), libjvm.empty() ? "no JDK found" : ::dlerror());
        return nullptr;
    }
    auto create = reinterpret_cast<CreateJavaVMFn>(::dlsym(lib, "JNI_CreateJavaVM"));
    if (create == nullptr) {
        systemLog(LogPriority::Warn, kTag, "'%s' has no JNI_CreateJavaVM: running without Java",
                  libjvm.c_str());
        ::dlclose(lib);
        return nullptr;
    }

    const std::string dataDir =
        desc.dataDir.empty() ? FileUtils::getInstance()->getWritablePath() : desc.dataDir;
    std::vector<std::string> options{
        "-Djava.class.path=" + classPath,
        "-Dtovo.dataDir=" + dataDir,
        "-Djava.awt.headless=true",
        "-Xrs",              // the host keeps its own handling of SIGINT, SIGTERM and SIGQUIT
        "-XX:+UseSerialGC",  // a small heap needs no GC threads per core
        "-Xmx64m",
        "-XX:TieredStopAtLevel=1",  // quick start-up; the Java part does little work
        "-XX:-UsePerfData",         // no hsperfdata files left in /tmp
    };
    options.insert(options.end(), desc.options.begin(), desc.options.end());
    std::vector<JavaVMOption> vmOptions(options.size());
    for (size_t i = 0; i < options.size(); ++i) vmOptions[i].optionString = options[i].data();

    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(vmOptions.size());
    args.options = vmOptions.data();
    args.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = nullptr;
    void* env = nullptr;
    const jint rc = create(&vm, &env, &args);
    if (rc != JNI_OK || vm == nullptr) {
        s_state = VMState::Failed;
        systemLog(LogPriority::Warn, kTag, "the Java VM did not start (error %d): running without Java",
                  static_cast<int>(rc));
        return nullptr;
    }
    // The library stays loaded for the life of the process, as the VM does.
    s_state = VMState::Running;
    JniHelper::setJavaVM(vm);
    engineLog("Java VM started, class path %s", classPath.c_str());
    startJavaPart(static_cast<JNIEnv*>(env));
    return vm;
}

void stopVM() {
    if (s_state != VMState::Running) return;
    JavaVM* vm = JniHelper::getJavaVM();
    JniHelper::setJavaVM(nullptr);
    s_state = VMState::Stopped;
    if (vm != nullptr) vm->DestroyJavaVM();
}

}  // namespace eng::java
