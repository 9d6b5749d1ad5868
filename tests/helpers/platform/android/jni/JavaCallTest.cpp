// The Java call bridge against the real VM: lookups, runs, argument conversion, results, Java
// exceptions and the release of every reference a run creates.
#include <gtest/gtest.h>

#include <string>

#include "BridgeFixture.h"
#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/services/JavaVM.h"
#include "tests/platform/java/support/TestJvm.h"

namespace {

using tovo::test::BridgeFixture;
using tovo::test::kProbeClass;

// Runs the Java call bridge against one VM that lives for the whole test binary. A test gets a
// JavaCall from GetMethod, runs it with an array of boxed values, then asks the Java probe what
// arrived and checks the log and trace for how the bridge got there. Reading the probe's record
// empties it, so an expectation covers the calls since the last reading. A finished run clears its
// JavaCall, which is why the tests look the method up again for the next run. The environment is
// registered during static initialization, before the tests start, and googletest owns and deletes
// it.
const auto* const kJvm =
    ::testing::AddGlobalTestEnvironment(new tovo::test::TestJvm({TOVO_BRIDGE_PROBE_JAR}));

class JavaCallTest : public BridgeFixture {};

// The message of the first captured line that contains `text`, or "".
std::string lineWith(const eng::LogCapture& log, const std::string& text) {
    // The first match wins, so a text that occurs in several lines gives the earliest one; the
    // whole message is returned, including its line breaks.
    for (const eng::LogLine& line : log.lines())
        if (line.message.find(text) != std::string::npos) return line.message;
    return {};
}

TEST_F(JavaCallTest, RunsAStaticMethodOnceAndReleasesItsArguments) {
    eng::LogCapture log;
    eng::trace::Capture trace;
    // The signature decides how arguments are converted: this one yields a void return and one
    // string parameter.
    JavaCall* call = probe("record", "(Ljava/lang/String;)V");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->GetReturnType(), eTypeVoid);
    EXPECT_EQ(call->GetArgCount(), 1);
    EXPECT_EQ(call->GetArgType(0), eTypeString);
    // Index 1 is past the single parameter and answers with the invalid type instead of reading
    // beyond the list.
    EXPECT_EQ(call->GetArgType(1), eTypeInvalid);

    EXPECT_TRUE(call->Run(args({eng::String::create("hello")}), nullptr));
    EXPECT_EQ(takeCalls(), "record(hello);");
    // The probe can report the string as collected only if the bridge deleted its local reference;
    // a reference kept in native code would hold it alive.
    EXPECT_TRUE(lastStringCollected()) << "the argument's local reference was kept";
    // These lines follow one run from lookup and parsing through conversion and the call to the
    // release of the arguments and the class reference. A count of exactly one also catches a step
    // that is done twice, such as a double release.
    for (const char* expected : {
             "JavaCallManager::GetMethod com/brevanta/test/BridgeProbe.record (Ljava/lang/String;)V",
             "Parsed (Ljava/lang/String;)V",
             "JavaCall::BuildJavaArgumentList jvalue[1] array created",
             "string cast",
             "NewStringUTF",
             "MakeJavaValue string hello",
             "MakeJavaValue OK",
             "JNI->Java com/brevanta/test/BridgeProbe.record",
             "JNI->Java call succeded",
             "Deleting java call arguments (1)",
             "Deleting arg #0 type string",
             "Removing Java class ref com/brevanta/test/BridgeProbe:record",
         })
        EXPECT_EQ(log.count(expected), 1u) << expected;

    // Every run ends by clearing the call: a second one only logs.
    log.clear();
    EXPECT_FALSE(call->Run(args({eng::String::create("again")}), nullptr));
    // The argument count is right here, so the refusal comes from the cleared IDs.
    EXPECT_EQ(log.count("JavaCall::Run invalid class/method ID"), 1u);
    EXPECT_EQ(takeCalls(), "");

    const auto runs = trace.ofKind("java.call");
    // The refused second run is traced as well, with "ok":false, so the trace holds two entries
    // although Java was called once.
    ASSERT_EQ(runs.size(), 2u);
    // The fields are matched as one piece of text, so their order in the trace line matters as
    // well as their values.
    EXPECT_NE(runs[0].find(R"("class":"com/brevanta/test/BridgeProbe","method":"record",)"
                           R"("signature":"(Ljava/lang/String;)V","ok":true)"),
              std::string::npos)
        << runs[0];
    EXPECT_NE(runs[1].find(R"("ok":false)"), std::string::npos) << runs[1];
}

TEST_F(JavaCallTest, ArgumentCountMustMatch) {
    JavaCall* call = probe("record", "(Ljava/lang/String;)V");
    ASSERT_NE(call, nullptr);
    {
        // A null array, too few and too many values are refused silently: no line is logged even
        // though the fixture makes the manager verbose.
        eng::LogCapture log;
        EXPECT_FALSE(call->Run(nullptr, nullptr));
        EXPECT_FALSE(call->Run(args({}), nullptr));
        EXPECT_FALSE(call->Run(args({eng::String::create("a"), eng::String::create("b")}), nullptr));
        EXPECT_TRUE(log.lines().empty()) << log.lines()[0].message;
    }
    EXPECT_EQ(takeCalls(), "");
    // Refused runs leave the call as it was.
    EXPECT_TRUE(call->Run(args({eng::String::create("right")}), nullptr));
    EXPECT_EQ(takeCalls(), "record(right);");

    // Without arguments the array is ignored, whatever it holds.
    JavaCall* none = probe("none", "()V");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetArgCount(), 0);
    // The signature has no parameters, so the run goes through although the array holds an
    // integer.
    EXPECT_TRUE(none->Run(args({eng::Integer::create(1)}), nullptr));
    EXPECT_EQ(takeCalls(), "none();");
}

TEST_F(JavaCallTest, ConvertsEveryKindOfArgument) {
    const char* signature = "(IFDLjava/lang/String;Ljava/lang/Object;)V";
    {
        eng::LogCapture log;
        JavaCall* call = probe("kinds", signature);
        ASSERT_NE(call, nullptr);
        // 1.5 and 2.25 are exact in binary, so the text Java prints for them can be compared
        // literally. The Cyrillic text checks that UTF-8 survives the way into Java and back.
        EXPECT_TRUE(
            call->Run(args({eng::Integer::create(-7), eng::Float::create(1.5f), eng::Double::create(2.25),
                            eng::String::create("Привет, мир"), eng::Integer::create(1)}),
                      nullptr));
        // The last parameter is a plain object: the integer given for it is not converted and Java
        // receives null, without an assertion line.
        EXPECT_EQ(takeCalls(), "kinds(-7,1.5,2.25,Привет, мир,null);");
        EXPECT_EQ(log.assertionCount(), 0u);
        // Numbers are no references and are skipped at release; the string and the object slot go
        // through deletion, even though the object is null.
        for (const char* expected :
             {"MakeJavaValue Integer", "MakeJavaValue Float", "MakeJavaValue Double",
              "MakeJavaValue string Привет, мир", "Skipping simple arg #0 type int",
              "Skipping simple arg #1 type float", "Skipping simple arg #2 type double",
              "Deleting arg #3 type string", "Deleting arg #4 type object"})
            EXPECT_EQ(log.count(expected), 1u) << expected;
        EXPECT_EQ(log.count("MakeJavaValue OK"), 5u);
    }
    {
        // Values of the wrong kind become zero or null, each with an assertion line; the call still runs.
        eng::LogCapture log;
        JavaCall* call = probe("kinds", signature);
        ASSERT_NE(call, nullptr);
        EXPECT_TRUE(
            call->Run(args({eng::String::create("7"), eng::Integer::create(1), eng::Bool::create(true),
                            eng::Integer::create(3), eng::String::create("ignored")}),
                      nullptr));
        // Nothing is coerced between kinds: the string "7" gives the int 0, the integer 1 gives
        // the float 0.0, and the integer 3 gives a null string.
        EXPECT_EQ(takeCalls(), "kinds(0,0.0,0.0,null,null);");
        // Five wrong values but four lines: the object parameter becomes null silently, as in the
        // block above.
        EXPECT_EQ(log.assertionCount(), 4u);
    }
    {
        // Booleans (the parser never yields them, but the conversion knows them) and null values.
        JavaCall* call = probe("record", "(Ljava/lang/String;)V");
        ASSERT_NE(call, nullptr);
        struct Case {
            eng::Ref* value;
            EType type;
            jboolean z;
            size_t assertions;
        };
        // MakeJavaValue is called directly with a type of the test's choosing, so the signature of
        // the call plays no part and the call is not used up.
        const Case cases[] = {
            {eng::Bool::create(true), eTypeBool, JNI_TRUE, 0},
            {eng::Bool::create(false), eTypeBool, JNI_FALSE, 0},
            {eng::Integer::create(1), eTypeBool, JNI_FALSE, 1},
            {nullptr, eTypeBool, JNI_FALSE, 1},
            {nullptr, eTypeInt, JNI_FALSE, 1},
            {eng::Integer::create(1), eTypeArray, JNI_FALSE, 0},
        };
        for (const Case& c : cases) {
            eng::LogCapture log;
            const jvalue v = call->MakeJavaValue(c.value, c.type);
            // jvalue is a union, so reading z is also meaningful for the int and array cases: a
            // zeroed value shows as JNI_FALSE there.
            EXPECT_EQ(v.z, c.z);
            EXPECT_EQ(log.assertionCount(), c.assertions);
            if (c.assertions == 0 && c.type == eTypeBool) {
                EXPECT_TRUE(log.contains("MakeJavaValue Bool"));
            }
        }
    }
}

TEST_F(JavaCallTest, JavaExceptionIsLoggedWithItsCausesAndCleared) {
    eng::LogCapture log;
    eng::trace::Capture trace;
    JavaCall* call = probe("fail", "(Ljava/lang/String;)V");
    ASSERT_NE(call, nullptr);
    // The Java method is entered and records its argument before it throws, so the probe lists the
    // call although Run reports failure.
    EXPECT_FALSE(call->Run(args({eng::String::create("boom")}), nullptr));
    // An exception left pending would make most later JNI calls invalid, including those the
    // fixture uses to read the probe.
    EXPECT_FALSE(m_env->ExceptionCheck());
    EXPECT_EQ(takeCalls(), "fail(boom);");
    EXPECT_EQ(log.count("Java exception occurred!"), 1u);
    const std::string dump = lineWith(log, "java.lang.IllegalStateException");
    // rfind with position 0 matches at the start alone, so the dump must open with the outer
    // exception, followed by its first stack frame on an indented line.
    EXPECT_EQ(dump.rfind(
                  "java.lang.IllegalStateException: outer: boom\n    com.brevanta.test.BridgeProbe.fail(", 0),
              0u)
        << dump;
    // The cause has its own heading and stack frames within the same log message.
    EXPECT_NE(dump.find("\nCaused by: java.lang.IllegalArgumentException: inner cause\n    "),
              std::string::npos)
        << dump;
    EXPECT_EQ(log.count("Deleting arg #0 type string"), 1u) << "arguments are released after an exception";
    EXPECT_EQ(log.count("JNI->Java call succeded"), 0u);
    ASSERT_EQ(trace.ofKind("java.call").size(), 1u);
    EXPECT_NE(trace.ofKind("java.call")[0].find(R"("ok":false)"), std::string::npos);

    // The bridge goes on working.
    JavaCall* next = probe("record", "(Ljava/lang/String;)V");
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->Run(args({eng::String::create("after")}), nullptr));
    EXPECT_EQ(takeCalls(), "record(after);");
}

TEST_F(JavaCallTest, LookupsThatFindNothingRunAsLoggedNoOps) {
    struct Case {
        const char* className;
        const char* method;
        const char* signature;
        const char* logged;
    };
    // The dotted name fails because JNI expects slashes in class names. record exists with a
    // string parameter, so asking for "(I)V" finds nothing, and instanceMethod is not found
    // because a static method is asked for.
    const Case cases[] = {
        {"com/brevanta/test/NoSuchClass", "none", "()V",
         "Failed to find java class com/brevanta/test/NoSuchClass"},
        {"com.brevanta.test.BridgeProbe", "none", "()V",
         "Failed to find java class com.brevanta.test.BridgeProbe"},
        {kProbeClass, "noSuchMethod", "()V",
         "Failed to find java method com/brevanta/test/BridgeProbe.noSuchMethod ()V"},
        {kProbeClass, "record", "(I)V",
         "Failed to find java method com/brevanta/test/BridgeProbe.record (I)V"},
        {kProbeClass, "instanceMethod", "()V",
         "Failed to find java method com/brevanta/test/BridgeProbe.instanceMethod"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        eng::LogCapture log;
        JavaCall* call = m_manager->GetMethod(c.className, c.method, c.signature, true);
        // A failed lookup still gives an object, so the failure shows up again when it is run, not
        // as a null pointer.
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(log.count(c.logged), 1u);
        // JNI reports a missing class or method by throwing, so the lookup has to log that
        // exception and clear it before it returns.
        EXPECT_EQ(log.count("Java exception occurred!"), 1u);
        EXPECT_FALSE(m_env->ExceptionCheck());
        const bool withArg = std::string(c.signature) != "()V";
        // The argument count fits the signature, so the refusal is due to the missing ID and not
        // to the silent count check.
        EXPECT_FALSE(call->Run(withArg ? args({eng::Integer::create(1)}) : nullptr, nullptr));
        EXPECT_EQ(log.count("JavaCall::Run invalid class/method ID"), 1u);
    }
    EXPECT_EQ(takeCalls(), "");
}

TEST_F(JavaCallTest, LookupsThatGiveNoCall) {
    struct Case {
        const char* className;
        const char* method;
        const char* signature;
        const char* logged;  // null: nothing beyond the verbose lines
    };
    // Unlike a lookup that Java answers with "not found", these give null: a missing name or
    // signature, no return type in "()", a boolean result in "(I)Z", and no parentheses in "V".
    const Case cases[] = {
        {nullptr, "none", "()V", nullptr},
        {kProbeClass, nullptr, "()V", nullptr},
        {kProbeClass, "none", nullptr, nullptr},
        {kProbeClass, "none", "()", nullptr},
        {kProbeClass, "none", "(I)Z", nullptr},
        {kProbeClass, "none", "V", nullptr},
        // Parameters the parser leaves out or mistypes would hand Java too few or wrong values.
        {kProbeClass, "flag", "(Z)V", "JavaCallManager::GetMethod cannot pass the arguments"},
        {kProbeClass, "numbers", "([I)V", "JavaCallManager::GetMethod cannot pass the arguments"},
    };
    for (const Case& c : cases) {
        // The signature itself is null in one case, so the trace needs a substitute text.
        SCOPED_TRACE(c.signature ? c.signature : "(null)");
        eng::LogCapture log;
        EXPECT_EQ(m_manager->GetMethod(c.className, c.method, c.signature, true), nullptr);
        if (c.logged) {
            EXPECT_EQ(log.count(c.logged), 1u);
        }
        // These requests are turned down without any Java exception being raised.
        EXPECT_EQ(log.count("Java exception occurred!"), 0u);
    }
}

TEST_F(JavaCallTest, InstanceMethodsAreFoundButNotCalled) {
    eng::LogCapture log;
    // With the last argument false the lookup searches instance methods and succeeds; it is Run
    // that refuses, since it has no object to call the method on.
    JavaCall* call = m_manager->GetMethod(kProbeClass, "instanceMethod", "()V", false);
    ASSERT_NE(call, nullptr);
    EXPECT_FALSE(call->Run(nullptr, nullptr));
    EXPECT_EQ(log.count("JavaCall::Run com/brevanta/test/BridgeProbe.instanceMethod is not a static method"),
              1u);
    EXPECT_EQ(takeCalls(), "");
}

TEST_F(JavaCallTest, ResultsHoldStringsOnly) {
    const JavaCallResult fresh;
    EXPECT_EQ(fresh.m_type, eTypeInvalid);
    EXPECT_EQ(fresh.m_string, "");
    EXPECT_EQ(fresh.m_word0, 0u);
    EXPECT_EQ(fresh.m_word1, 0u);

    JavaCallResult text;
    EXPECT_TRUE(probe("echo", "(Ljava/lang/String;)Ljava/lang/String;")
                    ->Run(args({eng::String::create("x")}), &text));
    EXPECT_EQ(text.m_type, eTypeString);
    EXPECT_EQ(text.m_string, "echo:x");
    // The text was copied into m_string, so the Java string can go once its local reference is
    // released.
    EXPECT_TRUE(lastStringCollected()) << "the returned string's local reference was kept";

    // With a null result pointer the returned string is still a local reference that has to be
    // released.
    EXPECT_TRUE(probe("echo", "(Ljava/lang/String;)Ljava/lang/String;")
                    ->Run(args({eng::String::create("y")}), nullptr));
    EXPECT_TRUE(lastStringCollected()) << "a result nobody asked for was kept";
    EXPECT_EQ(takeCalls(), "echo(x);echo(y);");

    struct Case {
        const char* method;
        const char* signature;
        // The argument arrays are autoreleased and the pool is cleared in TearDown, so they stay
        // valid while the loop below uses them.
        eng::Array* arguments;
        EType type;
        size_t assertions;
        const char* called;
    };
    const Case cases[] = {
        {"none", "()V", nullptr, eTypeVoid, 0, "none();"},
        {"object", "()Ljava/lang/Object;", nullptr, eTypeObject, 1, "object();"},
        {"twice", "(I)I", args({eng::Integer::create(21)}), eTypeInt, 1, "twice(21);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        eng::LogCapture log;
        JavaCallResult result;
        // The run counts as successful even when the result cannot be stored: the Java method did
        // run.
        EXPECT_TRUE(probe(c.method, c.signature)->Run(c.arguments, &result));
        // The type is filled in from the signature for int and object results too, so a caller
        // must not take a type other than invalid as a sign that a value was stored.
        EXPECT_EQ(result.m_type, c.type);
        EXPECT_EQ(result.m_string, "");
        EXPECT_EQ(log.assertionCount(), c.assertions);
        // Void has nothing to store and logs nothing; int and object results log one assertion
        // line each.
        EXPECT_EQ(log.count("JavaCallResult::InitWithObject IMPLEMENT ME!"), c.assertions);
        EXPECT_EQ(takeCalls(), c.called);
    }
}

TEST_F(JavaCallTest, EnvironmentIsObtainedOnceAndCached) {
    // The cached pointer is static and was already filled by SetUp, so it is reset to force a real
    // lookup.
    JavaCallManager::m_javaEnv = nullptr;
    eng::LogCapture log;
    JNIEnv* first = JavaCallManager::GetJavaEnv();
    EXPECT_EQ(JavaCallManager::GetJavaEnv(), first);
    EXPECT_EQ(first, eng::JniHelper::getEnv());
    // Two requests but one success line: the second was answered from the cache.
    EXPECT_EQ(log.count("GetJavaEnv succeed"), 1u);
    // A null environment counts as having no exception, so the check can be called before a VM is
    // available.
    EXPECT_FALSE(JavaCallManager::ExceptionCheck(nullptr));
    EXPECT_FALSE(JavaCallManager::ExceptionCheck(first));
}

}  // namespace
