// The value types of the Java call bridge and the parser of JNI method signatures into them.
// Stateless apart from the name table; main thread.
#pragma once

#include <vector>

// The kinds of value the bridge passes to and takes from Java.
enum EType : int {
    eTypeInvalid = 0,  // no recognised type
    eTypeBool = 1,
    eTypeInt = 2,
    eTypeFloat = 3,
    eTypeDouble = 4,
    eTypeString = 5,  // java.lang.String
    eTypeObject = 6,  // any other object
    eTypeArray = 7,
    eTypeVoid = 8,  // return type only
};

// Names of the types, for log lines about arguments.
class TypeName {
public:
    // The name of `type` ("invalid", "bool", "int", ...); a value above 8 gives the name of 0.
    static const char* GetName(EType type);

private:
    static const char* ms_typeNameList[9];
    static bool ms_isInited;
};

// True for the types passed by value that need no release after a call: bool, int, float, double.
bool IsSimpleJavaType(EType type);

// The type of one JNI type code: "D", "F", "I", "V", "Ljava/lang/String" (string, no ';'), any other
// "L..." (object) or "[..." (array). Every other code, a null code or a null `type` fails.
bool GetTypeFromJavaCode(const char* code, EType* type);

// Appends to `types` the return type of the JNI method `signature`, then one type per argument it
// recognises, in order. Fails when either pointer is null, the signature does not start with '(' or
// has no ')', or its return type is not recognised (then nothing is appended).
bool GetMethodArgumentList(std::vector<EType>* types, const char* signature);

// Whether every parameter of `signature` is one the bridge can pass as the method expects it
// (int, float, double or an object). Parameters of other kinds (boolean, long, byte, char, short,
// arrays) are not recognised by the parser, so a call would hand the method too few or mistyped values.
bool AreArgumentsPassable(const char* signature);
