// The Java VM handle of the process and the calling thread's environment, as the platform's Java
// part published them. Header-only over jni.h, so users need not link the JVM.
#pragma once

#include <jni.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace eng {

class JniHelper {
public:
    // The VM; null when none runs. While a start announced with announceStart is under way, the first
    // caller (on any thread) waits for it, and so do those who come meanwhile.
    static JavaVM* getJavaVM() {
        awaitStart();
        return s_vm.load(std::memory_order_acquire);
    }
    static void setJavaVM(JavaVM* vm) { s_vm.store(vm, std::memory_order_release); }
    // The calling thread's environment, attaching the thread when needed; null without a VM.
    static JNIEnv* getEnv() {
        JavaVM* vm = getJavaVM();
        if (vm == nullptr) return nullptr;
        JNIEnv* env = nullptr;
        const jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
        if (rc == JNI_EDETACHED && vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) < 0)
            return nullptr;
        return env;
    }

    // A host that starts the VM on a thread of its own announces it here, with how to wait for that start,
    // so the app can go on with its launch until it first needs the VM. `wait` must not be called from the
    // starting thread, which publishes the VM with setJavaVM and never asks for it. Main thread, before the
    // start begins.
    static void announceStart(std::function<void()> wait) {
        std::lock_guard<std::mutex> lock(s_startMutex);
        s_startWait = std::move(wait);
        s_startPending.store(true, std::memory_order_release);
    }
    // Waits for an announced start, once; at once when none is under way.
    static void awaitStart() {
        if (!s_startPending.load(std::memory_order_acquire)) return;
        std::lock_guard<std::mutex> lock(s_startMutex);
        if (s_startWait) {
            s_startWait();
            s_startWait = nullptr;
        }
        s_startPending.store(false, std::memory_order_release);
    }

private:
    static inline std::atomic<JavaVM*> s_vm{nullptr};
    static inline std::atomic<bool> s_startPending{false};
    static inline std::mutex s_startMutex;
    static inline std::function<void()> s_startWait;
};

}  // namespace eng
