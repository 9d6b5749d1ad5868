// The property-list reader: values, geometry strings and broken documents.
#include "engine/base/Log.h"
#include "engine/render/Plist.h"

#include <gtest/gtest.h>

using namespace eng;

// Runs parsePlist on a complete document, on a table of broken ones and on arrays nested ten
// thousand deep, and parsePlistNumbers on lists of numbers in braces. Both results can be tested
// for success before their value is used. The name passed to parsePlist only labels its messages
// here, and the failure tests look for it in a LogCapture opened before parsing.
TEST(Plist, ReadsNestedValuesInOrder) {
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>name</key><string>Лиса</string>
    <key>count</key><integer>-12</integer>
    <key>ratio</key><real>0.25</real>
    <key>on</key><true/>
    <key>off</key><false/>
    <key>list</key><array><integer>1</integer><string>two</string></array>
    <key>inner</key><dict><key>k</key><string>v</string></dict>
</dict>
</plist>)";
    const auto root = parsePlist(xml, "values.plist");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->dict.size(), 7u);
    // Dictionary entries can be indexed and keep document order, so the first key written is entry
    // 0.
    EXPECT_EQ(root->dict[0].key, "name");
    EXPECT_EQ(root->stringOf("name"), "Лиса");
    EXPECT_EQ(root->numberOf("count"), -12.0);
    EXPECT_EQ(root->numberOf("ratio"), 0.25);
    EXPECT_TRUE(root->boolOf("on"));
    // The default is the opposite of the stored value, so a stored false mistaken for a missing
    // key would show up as true.
    EXPECT_FALSE(root->boolOf("off", true));
    EXPECT_TRUE(root->boolOf("missing", true));
    ASSERT_EQ(root->find("list")->array.size(), 2u);
    EXPECT_EQ(root->find("list")->array[1].string, "two");
    EXPECT_EQ(root->find("inner")->stringOf("k"), "v");
    // Looking up a key in a value that is a string gives null.
    EXPECT_EQ(root->find("name")->find("x"), nullptr);
}

TEST(Plist, BrokenDocumentsAreRefusedWithOneLineNamingTheFile) {
    const char* cases[] = {
        "",
        "<plist><dict><key>a</key>",                       // not well-formed
        "<notplist/>",                                     // no plist element
        "<plist><dict><key>a</key></dict></plist>",        // key without value
        "<plist><dict><string>a</string></dict></plist>",  // value without key
        "<plist><integer>12x</integer></plist>",           // bad number
        "<plist><real>abc</real></plist>",
        "<plist><widget/></plist>",  // unknown element
    };
    for (const char* xml : cases) {
        SCOPED_TRACE(xml);
        // A fresh capture for each document, so the count of 1 below belongs to this one alone.
        LogCapture log;
        const auto parsed = parsePlist(xml, "broken.plist");
        EXPECT_FALSE(parsed);
        EXPECT_NE(parsed.error().find("broken.plist"), std::string::npos);  // the caller learns why too
        EXPECT_EQ(log.count("broken.plist"), 1u);
    }
}

TEST(Plist, DeepNestingIsRefusedNotRecursedForever) {
    // The tags are balanced and the elements known, so depth is the only ground for refusal.
    std::string xml = "<plist>";
    for (int i = 0; i < 10000; ++i) xml += "<array>";
    for (int i = 0; i < 10000; ++i) xml += "</array>";
    xml += "</plist>";
    LogCapture log;
    EXPECT_FALSE(parsePlist(xml, "deep.plist"));
    EXPECT_EQ(log.count("deep.plist"), 1u);
}

// Nested braces come out as one flat list in reading order. Empty braces succeed with no numbers,
// while a wrong separator or a non-number fails the whole string.
TEST(Plist, GeometryStrings) {
    const struct {
        const char* text;
        std::vector<float> numbers;
        bool ok;
    } cases[] = {
        {"{{1,2},{30,40}}", {1, 2, 30, 40}, true},
        {"{ -1.5 , 2 }", {-1.5f, 2}, true},
        {"{}", {}, true},
        {"{1;2}", {}, false},
        {"{1,x}", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto numbers = parsePlistNumbers(c.text);
        ASSERT_EQ(numbers.ok(), c.ok);
        // A refused string has no list to dereference.
        if (c.ok) {
            EXPECT_EQ(*numbers, c.numbers);
        }
    }
}
