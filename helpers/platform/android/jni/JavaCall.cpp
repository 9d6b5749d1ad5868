// Running one Java method: converting the boxed arguments, calling, checking for an exception and
// releasing every local reference the run created.
#include "JavaCall.h"

#include <cstring>
#include <new>

#include "JavaCallManager.h"
#include "engine/base/Log.h"
#include "engine/base/Trace.h"

namespace {

// The global pointer stays null until a JavaCallManager has been constructed, so without a manager
// the extra log lines are off.
bool verbose() {
    return g_javaCallManager != nullptr && g_javaCallManager->m_verbose;
}

bool isObjectType(EType type) {
    return type == eTypeString || type == eTypeObject || type == eTypeArray;
}

}  // namespace

// ---- Result ---------------------------------------------------------------------------------------

void JavaCallResult::InitWithObject(jobject object, EType type) {
    // The type is recorded before the early returns, so a void or null result still carries its
    // type. A null Java string leaves m_string as it was, which in a fresh record looks the same
    // as an empty Java string.
    m_type = type;
    if (object == nullptr) return;
    JNIEnv* env = JavaCallManager::GetJavaEnv();
    if (env == nullptr) return;
    if (type == eTypeString) {
        const char* chars = env->GetStringUTFChars(static_cast<jstring>(object), nullptr);
        if (chars != nullptr) {
            // The characters belong to the VM until they are released, so they are copied first. A
            // null pointer from GetStringUTFChars means that an exception is pending, and the
            // other branch clears it.
            m_string = chars;
            env->ReleaseStringUTFChars(static_cast<jstring>(object), chars);
        } else {
            JavaCallManager::ExceptionCheck(env);
        }
    } else {
        ENG_ASSERT_LOG();
        eng::engineLog("JavaCallResult::InitWithObject IMPLEMENT ME!");
    }
    env->DeleteLocalRef(object);
}

// ---- Call -----------------------------------------------------------------------------------------

JavaCall::~JavaCall() {
    // A call that never ran still holds its class reference.
    if (m_env != nullptr && m_class != nullptr) m_env->DeleteLocalRef(m_class);
}

EType JavaCall::GetArgType(int index) const {
    // Slot 0 holds the return type, so arguments start at slot 1. With types {void, int, float},
    // index 1 reads slot 2 (float) and index 2 asks for slot 3, which is past the end and gives
    // eTypeInvalid. Index -1 would wrap round to slot 0 and yield the return type, hence the
    // separate test for negatives.
    const size_t slot = static_cast<size_t>(index) + 1;
    return (index < 0 || slot >= m_types.size()) ? eTypeInvalid : m_types[slot];
}

bool JavaCall::Run(eng::Array* args, JavaCallResult* result) {
    bool ok = false;
    // The destructor emits the trace line on every return path below. It holds a reference to
    // `ok`, so it reports the value at exit, and it can still read the names because Clear leaves
    // them in place.
    struct TraceOnExit {
        const JavaCall& call;
        const bool& ok;
        ~TraceOnExit() {
            eng::trace::Event("java.call")
                .add("class", call.m_className)
                .add("method", call.m_methodName)
                .add("signature", call.m_signature)
                .add("ok", ok);
        }
    } traceOnExit{*this, ok};

    const int count = GetArgCount();
    // A wrong argument count returns without Clear, so the class reference stays and the call can
    // still be run with a matching array. For a method without arguments `args` is not looked at.
    if (count > 0 && (args == nullptr || args->count() != static_cast<size_t>(count))) return false;
    // Checked before any argument is converted: a call without class has no environment to make
    // Java strings with.
    if (m_class == nullptr || m_method == nullptr) {
        eng::engineLog("JavaCall::Run invalid class/method ID");
        Clear();
        return false;
    }
    if (!m_isStatic) {
        // An instance method needs an object to be called on, which the bridge does not have.
        eng::engineLog("JavaCall::Run %s.%s is not a static method", m_className.c_str(),
                       m_methodName.c_str());
        Clear();
        return false;
    }
    jvalue* list = count > 0 ? BuildJavaArgumentList(args) : nullptr;
    // A null list is normal for a method without arguments; with arguments it means the allocation
    // failed.
    if (count > 0 && list == nullptr) {
        Clear();
        return false;
    }

    eng::engineLog("JNI->Java %s.%s", m_className.c_str(), m_methodName.c_str());
    const EType returnType = GetReturnType();
    jobject returned = nullptr;
    // JNI has a separate call function for each kind of return type. Int, float and double results
    // are dropped here, because a result record holds strings only. An object comes back as a
    // local reference that has to be released further down.
    switch (returnType) {
        case eTypeVoid:
            m_env->CallStaticVoidMethodA(m_class, m_method, list);
            break;
        case eTypeInt:
            m_env->CallStaticIntMethodA(m_class, m_method, list);
            break;
        case eTypeFloat:
            m_env->CallStaticFloatMethodA(m_class, m_method, list);
            break;
        case eTypeDouble:
            m_env->CallStaticDoubleMethodA(m_class, m_method, list);
            break;
        default:
            returned = m_env->CallStaticObjectMethodA(m_class, m_method, list);
            break;
    }
    // This has to follow the call directly, since most JNI functions must not be used while an
    // exception is pending. ExceptionCheck also logs and clears the exception, which makes the
    // clean-up below legal.
    if (JavaCallManager::ExceptionCheck(m_env)) {
        DeleteJavaArgumentList(list);
        Clear();
        return false;
    }
    if (verbose()) eng::engineLog("JNI->Java call succeded");
    // InitWithObject takes over the returned reference and deletes it. For void, `returned` is
    // null and only the type is recorded.
    if (result != nullptr && (returnType == eTypeVoid || isObjectType(returnType))) {
        result->InitWithObject(returned, returnType);
    } else {
        if (result != nullptr) {
            // Numbers are not kept in a result record.
            result->m_type = returnType;
            ENG_ASSERT_LOG();
            eng::engineLog("JavaCallResult::InitWithObject IMPLEMENT ME!");
        }
        // Nobody took the object, because the caller passed no result record, so its local
        // reference is released here.
        if (returned != nullptr) m_env->DeleteLocalRef(returned);
    }
    // The list must go before Clear: Clear sets m_env to null, and DeleteJavaArgumentList would
    // then skip the string references.
    DeleteJavaArgumentList(list);
    Clear();
    ok = true;
    return true;
}

jvalue JavaCall::MakeJavaValue(eng::Ref* value, EType type) {
    jvalue result;
    // jvalue is a union and the cases below write one member each. Zeroing it first means a value
    // of the wrong kind arrives as 0, false or null instead of stray bytes.
    std::memset(&result, 0, sizeof result);
    eng::engineLog("memset");
    eng::engineLog("switch");
    switch (type) {
        // The cast gives null both for a null value and for another boxed kind, so both reach the
        // assertion. Nothing is converted between kinds: an Integer holding 3 passed for a float
        // argument arrives as 0.0, not 3.0.
        case eTypeBool:
            if (auto* b = dynamic_cast<eng::Bool*>(value)) {
                result.z = b->getValue() ? JNI_TRUE : JNI_FALSE;
                eng::engineLog("MakeJavaValue %s", b->kindName());
            } else {
                ENG_ASSERT_LOG();
            }
            break;
        case eTypeInt:
            if (auto* i = dynamic_cast<eng::Integer*>(value)) {
                result.i = i->getValue();
                eng::engineLog("MakeJavaValue %s", i->kindName());
            } else {
                ENG_ASSERT_LOG();
            }
            break;
        case eTypeFloat:
            if (auto* f = dynamic_cast<eng::Float*>(value)) {
                result.f = f->getValue();
                eng::engineLog("MakeJavaValue %s", f->kindName());
            } else {
                ENG_ASSERT_LOG();
            }
            break;
        case eTypeDouble:
            if (auto* d = dynamic_cast<eng::Double*>(value)) {
                result.d = d->getValue();
                eng::engineLog("MakeJavaValue %s", d->kindName());
            } else {
                ENG_ASSERT_LOG();
            }
            break;
        case eTypeString: {
            eng::engineLog("string cast");
            auto* s = dynamic_cast<eng::String*>(value);
            if (s == nullptr) {
                ENG_ASSERT_LOG();
                break;
            }
            eng::engineLog("NewStringUTF");
            if (m_env != nullptr) {
                result.l = m_env->NewStringUTF(s->getCString());
                // A failed NewStringUTF leaves an exception pending. Clearing it lets the
                // remaining arguments be converted, and the Java method then receives null for
                // this one.
                if (result.l == nullptr) JavaCallManager::ExceptionCheck(m_env);  // out of memory
            }
            eng::engineLog("MakeJavaValue string %s", s->getCString());
            break;
        }
        default:
            break;  // objects and arrays are passed as null
    }
    eng::engineLog("MakeJavaValue OK");
    return result;
}

jvalue* JavaCall::BuildJavaArgumentList(eng::Array* args) {
    const int count = GetArgCount();
    if (count <= 0) {
        eng::engineLog("JavaCall::BuildJavaArgumentList no arguments - returning NULL");
        return nullptr;
    }
    // The elements start uninitialised; the loop below assigns each of them, so
    // DeleteJavaArgumentList can read every slot.
    auto* list = new (std::nothrow) jvalue[static_cast<size_t>(count)];
    if (list == nullptr) return nullptr;
    if (verbose()) eng::engineLog("JavaCall::BuildJavaArgumentList jvalue[%d] array created", count);
    for (int i = 0; i < count; ++i) {
        // A missing element is converted as a null value, so it gives zero instead of reading past
        // the end of `args`. Run has already compared the counts; this covers direct callers.
        const bool present = args != nullptr && static_cast<size_t>(i) < args->count();
        list[i] =
            MakeJavaValue(present ? args->getObjectAtIndex(static_cast<size_t>(i)) : nullptr, GetArgType(i));
    }
    return list;
}

void JavaCall::DeleteJavaArgumentList(jvalue* list) {
    if (list == nullptr) return;
    // The list carries no length of its own. Its size is taken from m_types again, which must not
    // have changed since the list was built.
    const int count = GetArgCount();
    if (verbose()) eng::engineLog("Deleting java call arguments (%d)", count);
    for (int i = 0; i < count; ++i) {
        const EType type = GetArgType(i);
        // For a plain number the bits in the union are not a reference. An int argument of 7 read
        // through `l` would look like a handle, so these slots are skipped.
        if (IsSimpleJavaType(type)) {
            eng::engineLog("Skipping simple arg #%d type %s", i, TypeName::GetName(type));
            continue;
        }
        if (verbose()) eng::engineLog("Deleting arg #%d type %s", i, TypeName::GetName(type));
        if (m_env != nullptr && list[i].l != nullptr) {
            m_env->DeleteLocalRef(list[i].l);
            JavaCallManager::ExceptionCheck(m_env);
        }
    }
    delete[] list;
}

void JavaCall::Clear() {
    // Local references otherwise last until native code returns to Java, so they are given back
    // early. With m_class null, the destructor and a second Clear have nothing left to delete, and
    // a later Run stops at its class check.
    if (m_env != nullptr && m_class != nullptr) {
        if (verbose())
            eng::engineLog("Removing Java class ref %s:%s", m_className.c_str(), m_methodName.c_str());
        m_env->DeleteLocalRef(m_class);
        m_class = nullptr;
        m_method = nullptr;
    }
    m_env = nullptr;
}
