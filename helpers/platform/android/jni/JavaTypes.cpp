// The bridge's value types and the JNI signature parser.
#include "JavaTypes.h"

#include <cstring>
#include <string>

#include "JavaCallManager.h"
#include "engine/base/Log.h"
#include "helpers/svh-utils/StringUtils.h"

// Turns JNI signature text into lists of EType values and supplies type names for log lines.
// GetMethodArgumentList cuts a signature into codes and hands them to GetTypeFromJavaCode, leaving
// out parameters that it rejects. AreArgumentsPassable scans the same text on its own and refuses
// signatures with such parameters, so the two have to agree on which codes are known.
const char* TypeName::ms_typeNameList[9] = {};
bool TypeName::ms_isInited = false;

const char* TypeName::GetName(EType type) {
    if (!ms_isInited) {
        // Arrays have no name of their own; void is logged under "bool".
        const char* names[9] = {"invalid", "bool", "int", "float", "double", "string", "object", "", "bool"};
        for (int i = 0; i < 9; ++i) ms_typeNameList[i] = names[i];
        ms_isInited = true;
    }
    const int index = static_cast<int>(type);
    return ms_typeNameList[(index < 0 || index > 8) ? 0 : index];
}

// Relies on the order of EType: the range 1 to 4 covers bool, int, float and double, so a kind
// inserted between them would count as simple too.
bool IsSimpleJavaType(EType type) {
    return type >= eTypeBool && type <= eTypeDouble;
}

bool GetTypeFromJavaCode(const char* code, EType* type) {
    if (code == nullptr || type == nullptr) return false;
    const size_t length = std::strlen(code);
    if (length == 1) {
        switch (code[0]) {
            case 'D':
                *type = eTypeDouble;
                return true;
            case 'F':
                *type = eTypeFloat;
                return true;
            case 'I':
                *type = eTypeInt;
                return true;
            case 'V':
                *type = eTypeVoid;
                return true;
            default:
                return false;
        }
    }
    // The code must come without its ';': "Ljava/lang/String;" would not match and would be taken
    // as a plain object.
    if (length > 1 && code[0] == 'L') {
        *type = std::strcmp(code, "Ljava/lang/String") == 0 ? eTypeString : eTypeObject;
        return true;
    }
    if (length > 1 && code[0] == '[') {
        *type = eTypeArray;
        return true;
    }
    return false;
}

bool GetMethodArgumentList(std::vector<EType>* types, const char* signature) {
    if (types == nullptr || signature == nullptr || signature[0] != '(') return false;
    const std::string text(signature);
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return false;
    std::string returnCode = text.substr(close + 1);
    if (!returnCode.empty() && returnCode.back() == ';') returnCode.pop_back();
    EType returnType = eTypeInvalid;
    if (!GetTypeFromJavaCode(returnCode.c_str(), &returnType)) return false;
    // The return type goes in ahead of the arguments, so in a list that was empty the first
    // argument sits at index 1.
    types->push_back(returnType);

    // For "(ILjava/lang/String;F)V" the pieces are "ILjava/lang/String" and "F", giving void, int,
    // string, float. An 'L' ends its piece, because the letters of the class name would otherwise
    // be read as codes.
    for (const std::string& piece : u_split_string(text.substr(1, close - 1), ';')) {
        for (size_t i = 0; i < piece.size(); ++i) {
            EType type = eTypeInvalid;
            if (piece[i] == 'L') {
                if (GetTypeFromJavaCode(piece.c_str() + i, &type)) types->push_back(type);
                break;
            }
            const char single[2] = {piece[i], '\0'};
            if (GetTypeFromJavaCode(single, &type)) types->push_back(type);
        }
    }
    if (g_javaCallManager != nullptr && g_javaCallManager->m_verbose) eng::engineLog("Parsed %s", signature);
    return true;
}

bool AreArgumentsPassable(const char* signature) {
    if (signature == nullptr || signature[0] != '(') return false;
    for (const char* p = signature + 1; *p != ')'; ++p) {
        switch (*p) {
            case 'I':
            case 'F':
            case 'D':
                break;
            case 'L':
                // Jumps to the ';' so that the loop's increment lands on the next parameter.
                p = std::strchr(p, ';');
                if (p == nullptr) return false;
                break;
            default:
                return false;  // boolean, long, byte, char, short, an array, or the end of the text
        }
    }
    return true;
}
