// A fresh Java call manager (verbose, as at launch) per test over the binary's one VM, with helpers
// to read what the Java probe class recorded.
#pragma once

#include <gtest/gtest.h>
#include <jni.h>

#include <initializer_list>
#include <string>

#include "engine/core/Boxed.h"
#include "engine/core/Ref.h"
#include "helpers/platform/android/jni/JavaCallManager.h"

namespace tovo::test {

inline constexpr const char* kProbeClass = "com/brevanta/test/BridgeProbe";

class BridgeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_manager = new JavaCallManager();
        m_manager->m_verbose = true;
        m_env = JavaCallManager::GetJavaEnv();
        ASSERT_NE(m_env, nullptr);
        takeCalls();
    }

    void TearDown() override {
        EXPECT_FALSE(m_env->ExceptionCheck()) << "a Java exception was left pending";
        eng::AutoreleasePool::getInstance().clear();
        g_javaCallManager = nullptr;
        delete m_manager;
    }

    JavaCall* probe(const char* method, const char* signature) {
        return m_manager->GetMethod(kProbeClass, method, signature, true);
    }

    // An autoreleased array of `values`.
    static eng::Array* args(std::initializer_list<eng::Ref*> values) {
        eng::Array* array = eng::Array::create();
        for (eng::Ref* v : values) array->addObject(v);
        return array;
    }

    // A static method of the probe returning a string or boolean, called through plain JNI.
    std::string takeCalls() {
        jclass cls = m_env->FindClass(kProbeClass);
        jmethodID take = m_env->GetStaticMethodID(cls, "takeCalls", "()Ljava/lang/String;");
        auto calls = static_cast<jstring>(m_env->CallStaticObjectMethod(cls, take));
        EXPECT_FALSE(m_env->ExceptionCheck());
        const char* chars = m_env->GetStringUTFChars(calls, nullptr);
        std::string text(chars);
        m_env->ReleaseStringUTFChars(calls, chars);
        m_env->DeleteLocalRef(calls);
        m_env->DeleteLocalRef(cls);
        return text;
    }

    bool lastStringCollected() {
        jclass cls = m_env->FindClass(kProbeClass);
        jmethodID check = m_env->GetStaticMethodID(cls, "lastStringCollected", "()Z");
        const bool collected = m_env->CallStaticBooleanMethod(cls, check) == JNI_TRUE;
        EXPECT_FALSE(m_env->ExceptionCheck());
        m_env->DeleteLocalRef(cls);
        return collected;
    }

    JavaCallManager* m_manager = nullptr;
    JNIEnv* m_env = nullptr;
};

}  // namespace tovo::test
