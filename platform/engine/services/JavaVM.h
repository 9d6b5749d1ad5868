// The Java VM handle of the process and the calling thread's environment, as the platform's Java
// part published them. Header-only over jni.h, so users need not link the JVM.
#pragma once

#include <jni.h>

namespace eng {

class JniHelper {
public:
    // Null until the Java part has started the VM.
    static JavaVM* getJavaVM() { return s_vm; }
    static void setJavaVM(JavaVM* vm) { s_vm = vm; }
    // The calling thread's environment, attaching the thread when needed; null without a VM.
    static JNIEnv* getEnv() {
        if (s_vm == nullptr) return nullptr;
        JNIEnv* env = nullptr;
        const jint rc = s_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
        if (rc == JNI_EDETACHED && s_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) < 0)
            return nullptr;
        return env;
    }

private:
    static inline JavaVM* s_vm = nullptr;
};

}  // namespace eng
