// Method lookup, the main thread's Java environment and the handling of Java exceptions.
#include "JavaCallManager.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/services/JavaVM.h"

JavaCallManager* g_javaCallManager = nullptr;
// One cached environment is shared by all calls. A JNIEnv is valid only on the thread it was
// obtained for, so this rests on the bridge being used from a single thread.
JNIEnv* JavaCallManager::m_javaEnv = nullptr;

namespace {

// A cause chain longer than this is cut (a getCause that loops would never end otherwise).
constexpr int kMaxCauses = 32;

// The text of a Java string; "null" for a null reference.
std::string textOf(JNIEnv* env, jstring s) {
    if (s == nullptr) return "null";
    const char* chars = env->GetStringUTFChars(s, nullptr);
    // The failure leaves an exception pending. It is cleared directly, because ExceptionCheck
    // would start another dump, and a dump calls this function.
    if (chars == nullptr) {
        env->ExceptionClear();
        return "?";
    }
    std::string text(chars);
    env->ReleaseStringUTFChars(s, chars);
    return text;
}

// Clears an exception raised while a trace is being built; true when there was one.
bool clearedException(JNIEnv* env) {
    // Used in place of JavaCallManager::ExceptionCheck, which would dump the new exception and so
    // re-enter the trace building.
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

}  // namespace

JavaCallManager::JavaCallManager() {
    g_javaCallManager = this;
}

JNIEnv* JavaCallManager::GetJavaEnv() {
    JavaVM* vm = eng::JniHelper::getJavaVM();
    if (vm == nullptr) {
        m_javaEnv = nullptr;  // a stopped VM leaves no environment behind
        return nullptr;
    }
    // The cache is consulted only after the VM check above, so an environment kept from a stopped
    // VM is not handed out.
    if (m_javaEnv != nullptr) return m_javaEnv;
    JNIEnv* env = nullptr;
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), 0x10004);
    // A detached thread has no environment yet, and attaching it supplies one. The result replaces
    // `rc`, so the single test below covers both ways; JNI error codes are negative.
    if (rc == JNI_EDETACHED) rc = vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr);
    if (rc < 0 || env == nullptr) return nullptr;
    eng::engineLog("GetJavaEnv succeed");
    m_javaEnv = env;
    return env;
}

void JavaCallManager::AttachCurrentThread() {
    JavaVM* vm = eng::JniHelper::getJavaVM();
    // Overwrites the shared cache with the calling thread's environment, so later GetJavaEnv calls
    // return that one.
    if (vm != nullptr) vm->AttachCurrentThread(reinterpret_cast<void**>(&m_javaEnv), nullptr);
}

bool JavaCallManager::ExceptionCheck(JNIEnv* env) {
    if (env == nullptr || !env->ExceptionCheck()) return false;
    // The order matters: the throwable has to be fetched before ExceptionClear forgets it, and
    // cleared before DumpException, whose class and method lookups must not run with an exception
    // pending.
    jthrowable exception = env->ExceptionOccurred();
    env->ExceptionClear();
    eng::engineLog("Java exception occurred!");
    DumpException(exception);
    if (exception != nullptr) env->DeleteLocalRef(exception);
    return true;
}

void JavaCallManager::DumpException(jthrowable exception) {
    // Reads the cached environment, so nothing is dumped until GetJavaEnv or AttachCurrentThread
    // has stored one.
    JNIEnv* env = m_javaEnv;
    if (env == nullptr || exception == nullptr) return;
    jclass throwable = env->FindClass("java/lang/Throwable");
    // The second lookup is skipped when the first failed, because an exception is then already
    // pending.
    jclass frame = throwable ? env->FindClass("java/lang/StackTraceElement") : nullptr;
    if (throwable == nullptr || frame == nullptr) {
        env->ExceptionClear();
        if (throwable != nullptr) env->DeleteLocalRef(throwable);
        return;
    }
    jmethodID getCause = env->GetMethodID(throwable, "getCause", "()Ljava/lang/Throwable;");
    jmethodID getStackTrace =
        env->GetMethodID(throwable, "getStackTrace", "()[Ljava/lang/StackTraceElement;");
    jmethodID throwableToString = env->GetMethodID(throwable, "toString", "()Ljava/lang/String;");
    jmethodID frameToString = env->GetMethodID(frame, "toString", "()Ljava/lang/String;");
    if (getCause && getStackTrace && throwableToString && frameToString) {
        std::string text;
        _append_exception_trace_messages(text, exception, getCause, getStackTrace, throwableToString,
                                         frameToString);
        eng::engineLog("%s", text.c_str());
    } else {
        env->ExceptionClear();
    }
    env->DeleteLocalRef(frame);
    env->DeleteLocalRef(throwable);
}

JavaCall* JavaCallManager::GetMethod(const char* className, const char* methodName, const char* signature,
                                     bool isStatic) {
    // Null is returned for null names, a failed allocation or set-up, or a signature that cannot
    // be parsed or passed. A class or method that is not found gives a call object without a class
    // instead, which Run logs and refuses.
    if (className == nullptr || methodName == nullptr || signature == nullptr) return nullptr;
    if (m_verbose) eng::engineLog("JavaCallManager::GetMethod %s.%s %s", className, methodName, signature);

    auto* call = new (std::nothrow) JavaCall();
    if (call == nullptr) return nullptr;
    if (!call->init() || !GetMethodArgumentList(&call->m_types, signature)) {
        call->release();
        return nullptr;
    }
    if (!AreArgumentsPassable(signature)) {
        eng::engineLog("JavaCallManager::GetMethod cannot pass the arguments of %s.%s %s", className,
                       methodName, signature);
        call->release();
        return nullptr;
    }
    // Until here the call is in no autorelease pool, so the failure paths above release it
    // themselves. The paths below simply return it.
    call->autorelease();
    call->m_className = className;
    call->m_methodName = methodName;
    call->m_signature = signature;
    call->m_isStatic = isStatic;

    JNIEnv* env = GetJavaEnv();
    if (env == nullptr) return call;

    jclass cls = env->FindClass(className);
    // ExceptionCheck comes first because a failed FindClass leaves an exception pending, which
    // must be cleared before any further lookup.
    if (ExceptionCheck(env) || cls == nullptr) {
        if (cls != nullptr) env->DeleteLocalRef(cls);
        eng::engineLog("Failed to find java class %s", className);
        return call;
    }
    jmethodID method = isStatic ? env->GetStaticMethodID(cls, methodName, signature)
                                : env->GetMethodID(cls, methodName, signature);
    ExceptionCheck(env);
    if (method == nullptr) {
        eng::engineLog("Failed to find java method %s.%s %s", className, methodName, signature);
        // The call has not taken the class reference yet, so it is released here.
        env->DeleteLocalRef(cls);
        return call;
    }
    // The three fields are set together, only after both lookups succeeded. From here the call
    // owns the class reference, and Clear or its destructor deletes it.
    call->m_env = env;
    call->m_class = cls;
    call->m_method = method;
    return call;
}

void _append_exception_trace_messages(std::string& text, jthrowable exception, jmethodID getCause,
                                      jmethodID getStackTrace, jmethodID throwableToString,
                                      jmethodID frameToString) {
    JNIEnv* env = JavaCallManager::GetJavaEnv();
    if (env == nullptr || exception == nullptr) return;
    jthrowable current = exception;
    // Walks from the exception through its causes. For A caused by B, the text is A's line, A's
    // indented frames, "Caused by: " with B's line, then B's frames. The first heading is
    // recognised by `text` being empty, so the caller passes an empty string.
    for (int depth = 0; current != nullptr && depth < kMaxCauses; ++depth) {
        auto frames = static_cast<jobjectArray>(env->CallObjectMethod(current, getStackTrace));
        if (clearedException(env)) break;
        const jsize length = frames != nullptr ? env->GetArrayLength(frames) : 0;
        if (frames != nullptr) {
            auto s = static_cast<jstring>(env->CallObjectMethod(current, throwableToString));
            const std::string line = clearedException(env) ? std::string("?") : textOf(env, s);
            if (s != nullptr) env->DeleteLocalRef(s);
            if (text.empty())
                text = line;
            else
                text += "\nCaused by: " + line;
        }
        // Both references of a frame are released within its own pass; deep stacks times many
        // causes would otherwise pile up local references.
        for (jsize i = 0; i < length; ++i) {
            jobject element = env->GetObjectArrayElement(frames, i);
            // Ends only this throwable's frames; its cause is still followed.
            if (clearedException(env)) break;
            auto s = static_cast<jstring>(env->CallObjectMethod(element, frameToString));
            const std::string line = clearedException(env) ? std::string("?") : textOf(env, s);
            text += "\n    " + line;
            if (s != nullptr) env->DeleteLocalRef(s);
            if (element != nullptr) env->DeleteLocalRef(element);
        }
        if (frames != nullptr) env->DeleteLocalRef(frames);
        if (frames == nullptr && length == 0) break;
        auto cause = static_cast<jthrowable>(env->CallObjectMethod(current, getCause));
        if (clearedException(env)) cause = nullptr;
        // The first throwable belongs to the caller, which deletes it itself. Only the causes
        // obtained here are released.
        if (current != exception) env->DeleteLocalRef(current);
        current = cause;
    }
    // Releases a cause left over after a break or at the depth limit. In a chain of 40 throwables,
    // 32 are written and `current` is then the 33rd.
    if (current != nullptr && current != exception) env->DeleteLocalRef(current);
}
