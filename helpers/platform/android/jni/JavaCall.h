// One looked-up static Java method, ready to run once with boxed arguments, and the record of what
// it returned. Main thread only.
#pragma once

#include <jni.h>

#include <cstdint>
#include <string>
#include <vector>

#include "JavaTypes.h"
#include "engine/core/Boxed.h"
#include "engine/core/Node.h"

// What a call returned, filled only when the caller asks for it. Holds strings only.
struct JavaCallResult {
    EType m_type = eTypeInvalid;
    std::string m_string;
    uint32_t m_word0 = 0;  // not used by the bridge
    uint32_t m_word1 = 0;  // not used by the bridge

    // Stores `type` and, for a string, its text; deletes the local reference `object` (may be null).
    // Other kinds of object are not converted: an assertion line and a log line say so.
    void InitWithObject(jobject object, EType type);
};

// Made by JavaCallManager::GetMethod (autoreleased: it lives until the end of the frame unless
// retained). A call whose class or method was not found runs as a logged no-op; every run ends by
// clearing the call, so a second run does nothing but log.
class JavaCall : public eng::Node {
public:
    JavaCall() = default;
    ~JavaCall() override;

    // Calls the method with `args` (one boxed value per argument: Integer, Float, Double, Bool or
    // String; ignored for a method without arguments) and fills `result` when it is not null.
    // Returns true when the method ran without a Java exception; false when the argument count does
    // not match, the call has no class or method, or the method threw (the exception is logged and
    // cleared). Emits a "java.call" trace line.
    bool Run(eng::Array* args, JavaCallResult* result);

    EType GetReturnType() const { return m_types.empty() ? eTypeInvalid : m_types[0]; }
    int GetArgCount() const { return static_cast<int>(m_types.size()) - 1; }
    // The type of argument `index`, or eTypeInvalid past the last one.
    EType GetArgType(int index) const;

    // The JNI value of `value` for an argument of `type`: a new local string reference for a string,
    // the plain value for bool, int, float and double, zero for other types. A null value or one of
    // another kind gives zero and an assertion line.
    jvalue MakeJavaValue(eng::Ref* value, EType type);
    // One JNI value per argument, from `args` in order (delete with DeleteJavaArgumentList), or null
    // for a method without arguments.
    jvalue* BuildJavaArgumentList(eng::Array* args);
    // Deletes the local references of `list` and the list itself; null does nothing.
    void DeleteJavaArgumentList(jvalue* list);
    // Drops the class reference and the method; the call can no longer run.
    void Clear();

private:
    friend class JavaCallManager;

    JNIEnv* m_env = nullptr;   // the environment the class and method were found with
    jclass m_class = nullptr;  // local reference
    jmethodID m_method = nullptr;
    std::vector<EType> m_types;  // return type, then one per argument
    std::string m_className;
    std::string m_methodName;
    std::string m_signature;  // for the trace
    bool m_isStatic = true;   // whether the method was looked up as a static one
};
