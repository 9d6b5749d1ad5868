// The in-process VM started by the platform layer: published to the engine, the app's Java part on
// its class path with the contract the game calls, the data directory handed over.
#include <gtest/gtest.h>

#include "engine/services/JavaVM.h"
#include "java/JavaRuntime.h"
#include "tests/platform/java/support/TestJvm.h"

namespace {

// Inspects one Java VM shared by the whole test binary. The registered environment starts it
// before the first test, so the tests only look at what that start left behind. They take the VM
// and its JNIEnv from the engine's JniHelper, then ask Java itself through system properties and
// the list of live threads, with two helpers turning the answers into std::string. GoogleTest owns
// the environment object; the pointer is kept to compare its data directory.
tovo::test::TestJvm* const kJvm =
    static_cast<tovo::test::TestJvm*>(::testing::AddGlobalTestEnvironment(new tovo::test::TestJvm()));

std::string systemProperty(JNIEnv* env, const char* name) {
    jclass system = env->FindClass("java/lang/System");
    jmethodID get = env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
    jstring key = env->NewStringUTF(name);
    auto value = static_cast<jstring>(env->CallStaticObjectMethod(system, get, key));
    EXPECT_FALSE(env->ExceptionCheck());
    std::string text;
    // getProperty returns null for a property that is not set, so an unset property comes back as
    // an empty string.
    if (value != nullptr) {
        const char* chars = env->GetStringUTFChars(value, nullptr);
        // Copied now, because the characters are invalid once released.
        text = chars;
        env->ReleaseStringUTFChars(value, chars);
        env->DeleteLocalRef(value);
    }
    env->DeleteLocalRef(key);
    env->DeleteLocalRef(system);
    return text;
}

// The names of the VM's live threads, as "[Thread[name,...], ...]".
std::string javaThreads(JNIEnv* env) {
    jclass thread = env->FindClass("java/lang/Thread");
    jclass map = env->FindClass("java/util/Map");
    jclass object = env->FindClass("java/lang/Object");
    // The map's keys are the live threads, and the key set's toString prints them all, so a name
    // can be searched for without iterating in JNI.
    jobject all = env->CallStaticObjectMethod(
        thread, env->GetStaticMethodID(thread, "getAllStackTraces", "()Ljava/util/Map;"));
    EXPECT_FALSE(env->ExceptionCheck());
    jobject keys = env->CallObjectMethod(all, env->GetMethodID(map, "keySet", "()Ljava/util/Set;"));
    EXPECT_FALSE(env->ExceptionCheck());
    auto text = static_cast<jstring>(
        env->CallObjectMethod(keys, env->GetMethodID(object, "toString", "()Ljava/lang/String;")));
    EXPECT_FALSE(env->ExceptionCheck());
    const char* chars = env->GetStringUTFChars(text, nullptr);
    std::string result(chars);
    env->ReleaseStringUTFChars(text, chars);
    // No Java caller's frame frees these references on return, so they would pile up on the
    // attached thread.
    for (jobject ref : {static_cast<jobject>(text), keys, all, static_cast<jobject>(object),
                        static_cast<jobject>(map), static_cast<jobject>(thread)})
        env->DeleteLocalRef(ref);
    return result;
}

TEST(JavaRuntime, PublishesOneVmWithTheAppsJavaPart) {
    JavaVM* vm = eng::JniHelper::getJavaVM();
    ASSERT_NE(vm, nullptr);
    EXPECT_EQ(eng::java::startVM(), vm) << "a second start returns the running VM";

    JNIEnv* env = eng::JniHelper::getEnv();
    ASSERT_NE(env, nullptr);
    jclass handler = env->FindClass("com/brevanta/lib/NotifyHandler");
    ASSERT_NE(handler, nullptr);
    // A wrong name or signature gives null and leaves NoSuchMethodError pending. The signature
    // reads: an int, four strings, no result.
    EXPECT_NE(env->GetStaticMethodID(
                  handler, "PushNotification",
                  "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
              nullptr);
    EXPECT_NE(env->GetStaticMethodID(handler, "CancelNotification", "(Ljava/lang/String;)V"), nullptr);
    EXPECT_FALSE(env->ExceptionCheck());
    env->DeleteLocalRef(handler);

    EXPECT_EQ(systemProperty(env, "tovo.dataDir"), kJvm->dataDir());
    EXPECT_NE(javaThreads(env).find("tovo-reminders"), std::string::npos) << "the Java part was not started";
    EXPECT_EQ(systemProperty(env, "java.awt.headless"), "true");
}

TEST(JavaRuntime, FindsTheBuildsClassesAndJdk) {
    EXPECT_NE(eng::java::findAppClassPath().find("tovo-java.jar"), std::string::npos);
    EXPECT_NE(eng::java::findLibjvm().find("libjvm.so"), std::string::npos);
}

}  // namespace
