// The bridge's signature parser and type names: the table of type codes, whole signatures, and the
// signatures whose arguments the bridge refuses to pass.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "helpers/platform/android/jni/JavaTypes.h"

namespace {

// Runs tables of literal cases through the bridge's type handling: a single code, a whole
// signature, the check whether a signature's arguments can be passed, and the enum's names and
// simple range. In the first two tables nullopt stands for a refusal, so their loops compare the
// returned bool with has_value(). The tests do not share one verdict: a Z argument is merely
// skipped when a signature is parsed, yet it makes the signature unpassable.
TEST(JavaTypes, TypeCodes) {
    struct Case {
        const char* code;
        std::optional<EType> type;  // nullopt: the code fails
    };
    // A class code is matched without its closing semicolon: Ljava/lang/String is a string, while
    // the same text with the semicolon counts as just another object. A bare L or [ fails because
    // nothing follows the marker.
    const Case cases[] = {
        {"D", eTypeDouble},
        {"F", eTypeFloat},
        {"I", eTypeInt},
        {"V", eTypeVoid},
        {"Z", std::nullopt},
        {"J", std::nullopt},
        {"B", std::nullopt},
        {"C", std::nullopt},
        {"S", std::nullopt},
        {"[", std::nullopt},
        {"L", std::nullopt},
        {"", std::nullopt},
        {nullptr, std::nullopt},
        {"II", std::nullopt},
        {"Ljava/lang/String", eTypeString},
        {"Ljava/lang/String;", eTypeObject},
        {"Ljava/lang/Object", eTypeObject},
        {"[I", eTypeArray},
        {"[Ljava/lang/String", eTypeArray},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code ? c.code : "(null)");
        EType type = eTypeInvalid;
        EXPECT_EQ(GetTypeFromJavaCode(c.code, &type), c.type.has_value());
        if (c.type) {
            EXPECT_EQ(type, *c.type);
        }
    }
    // A valid code still fails when there is nowhere to store the type.
    EXPECT_FALSE(GetTypeFromJavaCode("I", nullptr));
}

TEST(JavaTypes, Signatures) {
    using V = std::vector<EType>;
    struct Case {
        const char* signature;
        std::optional<V> types;  // nullopt: parsing fails
    };
    // The return type comes first in the list, then the arguments in order: (IFD)D gives double,
    // int, float, double. An unknown letter is skipped among the arguments but fails as the return
    // type, so (ZI)V parses and (I)Z does not.
    const Case cases[] = {
        {"(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
         V{eTypeVoid, eTypeInt, eTypeString, eTypeString, eTypeString, eTypeString}},
        {"(Ljava/lang/String;)V", V{eTypeVoid, eTypeString}},
        {"()V", V{eTypeVoid}},
        {"()Ljava/lang/String;", V{eTypeString}},
        {"(IFD)D", V{eTypeDouble, eTypeInt, eTypeFloat, eTypeDouble}},
        {"(Ljava/lang/Object;I)[I", V{eTypeArray, eTypeObject, eTypeInt}},
        // Letters the type table does not know are left out, and '[' only marks the element after it.
        {"(ZI)V", V{eTypeVoid, eTypeInt}},
        {"([Ljava/lang/String;)V", V{eTypeVoid, eTypeString}},
        {nullptr, std::nullopt},
        {"V", std::nullopt},
        {"I)V", std::nullopt},
        {"(I", std::nullopt},
        {"(I)", std::nullopt},
        {"(I)Z", std::nullopt},
        {"(I)J", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signature ? c.signature : "(null)");
        // The seed also shows that a failed parse adds nothing: for (I)Z the int is read before
        // the return type fails, yet the list must still hold only the seed.
        V types{eTypeObject};  // parsing appends
        EXPECT_EQ(GetMethodArgumentList(&types, c.signature), c.types.has_value());
        V expected{eTypeObject};
        if (c.types) expected.insert(expected.end(), c.types->begin(), c.types->end());
        EXPECT_EQ(types, expected);
    }
    EXPECT_FALSE(GetMethodArgumentList(nullptr, "()V"));
}

TEST(JavaTypes, PassableArguments) {
    // This check is stricter than parsing. ([Ljava/lang/String;)V parses above as one string
    // argument, which hides the array, so here it must be refused.
    const std::pair<const char*, bool> cases[] = {
        {"()V", true},
        {"(IFD)V", true},
        {"(Ljava/lang/String;Ljava/lang/Object;)I", true},
        {"(Z)V", false},
        {"(J)V", false},
        {"(IB)V", false},
        {"(C)V", false},
        {"(S)V", false},
        {"([I)V", false},
        {"([Ljava/lang/String;)V", false},
        {"(Ljava/lang/String)V", false},
        {"(I", false},
        {nullptr, false},
    };
    for (const auto& [signature, passable] : cases) {
        SCOPED_TRACE(signature ? signature : "(null)");
        EXPECT_EQ(AreArgumentsPassable(signature), passable);
    }
}

TEST(JavaTypes, NamesAndSimpleTypes) {
    // The index is the raw enum value, so reordering EType breaks this table. Value 8 repeats the
    // name bool but lies outside the simple range of 1 to 4.
    const char* const names[] = {"invalid", "bool", "int", "float", "double", "string", "object", "", "bool"};
    for (int i = 0; i <= 8; ++i) {
        EXPECT_STREQ(TypeName::GetName(static_cast<EType>(i)), names[i]);
        EXPECT_EQ(IsSimpleJavaType(static_cast<EType>(i)), i >= 1 && i <= 4) << i;
    }
    // Values past either end get the name of value 0 instead of reading outside the names.
    EXPECT_STREQ(TypeName::GetName(static_cast<EType>(9)), "invalid");
    EXPECT_STREQ(TypeName::GetName(static_cast<EType>(-1)), "invalid");
}

}  // namespace
