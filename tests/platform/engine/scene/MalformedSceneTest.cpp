// Files the loader refuses: each with one log line naming the file and the fault, never a crash.
#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "engine/scene/SceneParser.h"
#include "engine/scene/SceneReader.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using eng::LogCapture;
using eng::SceneReader;

// A file around one root node given as JSON text.
std::string withRoot(const std::string& root) {
    // The text is pasted in unchecked, so a case can hand over broken JSON while everything around
    // it stays valid; the fault then lies in the root alone.
    return R"({"format": "tovo-scene", "version": 1, "root": )" + root + "}";
}

// Builds from the inside out: nested(0) is a single node and nested(2) a node in a node in a node.
// The innermost one lies `levels` steps below the root, which is how the limit tests below count
// depth.
std::string nested(int levels) {
    std::string json = R"({"type": "node"})";
    for (int i = 0; i < levels; ++i) json = R"({"type": "node", "children": [)" + json + "]}";
    return json;
}

// Expects `bytes` refused, with exactly one log line that names the file and contains `fault`.
void expectRefused(const std::string& bytes, const std::string& fault) {
    // Created for each call, so lines from an earlier case are not counted.
    LogCapture log;
    // "bad.csb" is only the name to report: the bytes are passed in directly and no such file has
    // to exist.
    EXPECT_EQ(SceneReader::createNodeWithData(bytes, "bad.csb"), nullptr);
    const auto lines = log.lines();
    // Must stop here on a wrong count, since lines[0] is read next. It leaves only this helper, so
    // the table goes on with its next case.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].message.find("bad.csb"), std::string::npos) << lines[0].message;
    EXPECT_NE(lines[0].message.find(fault), std::string::npos) << lines[0].message;
}

TEST(MalformedScene, RefusedWithOneLineNamingTheFault) {
    // `fault` is a part of the expected message and not all of it. Many cases give the path of the
    // bad value, such as "root.size[1]", to check that the message leads to the right place.
    struct Case {
        const char* name;
        std::string bytes;
        const char* fault;
    };
    // Has no braces, so a case can append one more key before closing the object. The button
    // itself is complete, which leaves the appended key as the only fault.
    const std::string button = R"("type": "button", "normal": {"file": "b.png"})";
    // Several values sit just past a limit: opacity 256 after 255, tag 4294967296 as 2^32, and
    // 18446744073709551615 as 2^64 - 1, which no signed 64-bit integer holds. 1e999 overflows a
    // double, and the byte \xff does not occur in UTF-8. The last case is balanced JSON, so it has
    // to be stopped for its depth alone.
    const Case cases[] = {
        {"empty", "", "empty file"},
        {"not JSON", "format: tovo-scene", "not valid JSON"},
        {"trailing bytes", withRoot(R"({"type": "node"})") + " x", "not valid JSON"},
        {"invalid UTF-8", withRoot("{\"type\": \"node\", \"name\": \"\xff\"}"), "not valid JSON"},
        {"number too large for JSON", withRoot(R"({"type": "node", "rotation": 1e999})"), "not valid JSON"},
        {"top level not an object", "[1, 2]", "expected an object"},
        {"wrong format", R"({"format": "other", "version": 1, "root": {"type": "node"}})", "format"},
        {"wrong version", R"({"format": "tovo-scene", "version": 2, "root": {"type": "node"}})", "version"},
        {"no root", R"({"format": "tovo-scene", "version": 1})", "missing \"root\""},
        {"unknown top key", R"({"format": "tovo-scene", "version": 1, "root": {"type": "node"}, "x": 1})",
         "x: unknown key for a scene file"},
        {"sheets not strings",
         R"({"format": "tovo-scene", "version": 1, "sheets": [3], "root": {"type": "node"}})", "sheets[0]"},
        {"node without type", withRoot(R"({"name": "a"})"), "needs a \"type\""},
        {"unknown type", withRoot(R"({"type": "sprite"})"), "unknown node type \"sprite\""},
        {"unknown key", withRoot("{" + button + R"(, "text": "x"})"), "root.text: unknown key for a button"},
        {"class on a plain node", withRoot(R"({"type": "node", "class": "X"})"), "only a \"custom\" node"},
        {"custom without class", withRoot(R"({"type": "custom"})"), "needs a \"class\""},
        {"duplicate key", withRoot(R"({"type": "node", "name": "a", "name": "b"})"),
         "root.name: duplicate key"},
        {"position as text", withRoot(R"({"type": "node", "position": "1,2"})"),
         "root.position: expected an array"},
        {"position too short", withRoot(R"({"type": "node", "position": [1]})"),
         "root.position: expected an array"},
        {"coordinate out of range", withRoot(R"({"type": "node", "position": [1, 1e9]})"),
         "root.position[1]"},
        {"negative size", withRoot(R"({"type": "node", "size": [10, -1]})"),
         "root.size[1]: number out of range"},
        {"visible as text", withRoot(R"({"type": "node", "visible": "yes"})"), "expected true or false"},
        {"fractional z", withRoot(R"({"type": "node", "z": 1.5})"), "root.z: expected an integer"},
        {"tag past 32 bits", withRoot(R"({"type": "node", "tag": 4294967296})"),
         "root.tag: integer out of range"},
        {"huge unsigned tag", withRoot(R"({"type": "node", "tag": 18446744073709551615})"),
         "integer out of range"},
        {"opacity 256", withRoot(R"({"type": "node", "opacity": 256})"),
         "root.opacity: integer out of range"},
        {"colour channel 300", withRoot(R"({"type": "node", "color": [0, 0, 300]})"), "root.color[2]"},
        {"colour of four on a node", withRoot(R"({"type": "node", "color": [0, 0, 0, 0]})"), "root.color"},
        {"children not an array", withRoot(R"({"type": "node", "children": {}})"),
         "expected an array of nodes"},
        {"child not an object", withRoot(R"({"type": "node", "children": [1]})"), "root.children[0]"},
        {"fault deep down",
         withRoot(
             R"({"type": "node", "children": [{"type": "node"}, {"type": "node", "children": [{"type": "text", "fontSize": 0}]}]})"),
         "root.children[1].children[0].fontSize"},
        {"picture without image", withRoot(R"({"type": "picture"})"), "needs an \"image\""},
        {"picture with a size",
         withRoot(R"({"type": "picture", "image": {"file": "a.png"}, "size": [1, 1]})"),
         "as large as its content"},
        {"text sized by layout", withRoot(R"({"type": "text", "layout": {"percentSize": [50, null]}})"),
         "size comes from its content"},
        {"image with two sources",
         withRoot(R"({"type": "picture", "image": {"file": "a.png", "frame": "b"}})"), "exactly one"},
        {"image with an empty name", withRoot(R"({"type": "picture", "image": {"frame": ""}})"),
         "empty string"},
        {"button without normal image", withRoot(R"({"type": "button"})"), "needs a \"normal\" image"},
        {"title of the wrong type", withRoot("{" + button + R"(, "title": "Play"})"),
         "root.title: expected an object"},
        {"bad alignment", withRoot(R"({"type": "text", "align": "middle"})"), "expected \"left\""},
        {"bad direction", withRoot(R"({"type": "scrollview", "direction": "diagonal"})"), "root.direction"},
        {"unknown layout key", withRoot(R"({"type": "node", "layout": {"centre": 1}})"),
         "root.layout.centre"},
        {"layout conflict",
         withRoot(R"({"type": "node", "layout": {"left": 1, "percentPosition": [5, null]}})"), "conflicts"},
        {"percent pair of three", withRoot(R"({"type": "node", "layout": {"percentSize": [1, 2, 3]}})"),
         "percentSize"},
        {"NUL in a name", withRoot(R"({"type": "node", "name": "a\u0000b"})"), "NUL"},
        {"nodes nested too deep", withRoot(nested(eng::kMaxSceneDepth + 1)), "nested deeper than 64"},
        {"JSON nested absurdly deep", std::string(100000, '[') + std::string(100000, ']'),
         "nested too deeply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(c.bytes, c.fault);
    }
}

TEST(MalformedScene, LimitsOfSizeAndCount) {
    // Exactly at the limits loads; one past them is refused.
    EXPECT_TRUE(eng::parseSceneDocument(withRoot(nested(eng::kMaxSceneDepth))));
    std::string many = R"({"type": "node", "children": [)";
    // kMaxSceneNodes children and their parent make 10000 + 1 nodes, one more than allowed.
    for (size_t i = 0; i < eng::kMaxSceneNodes; ++i)
        many += std::string(i ? "," : "") + R"({"type": "node"})";
    many += "]}";
    expectRefused(withRoot(many), "more than 10000 nodes");
    // The name alone is as long as the largest file, so the JSON around it takes the whole past
    // the limit.
    expectRefused(
        withRoot(R"({"type": "node", "name": ")" + std::string(eng::kMaxSceneFileBytes, 'a') + "\"}"),
        "larger than");
}

TEST(MalformedScene, EveryTruncationIsRefused) {
    // The Cyrillic letters take two bytes each in UTF-8, so some of the cuts below fall inside a
    // character. The lists, nested objects and child node let other cuts fall inside each kind of
    // value.
    const std::string whole = withRoot(
        R"({"type": "panel", "name": "p", "layout": {"percentSize": [100, 100]}, "background": {"color": [1, 2, 3]},)"
        R"( "children": [{"type": "text", "text": "Привет", "textColor": [1, 2, 3, 4]}]})");
    // The whole text has to parse first; otherwise the refusals below would prove nothing about
    // the cut.
    ASSERT_TRUE(eng::parseSceneDocument(whole)) << eng::parseSceneDocument(whole).error();
    // Runs from no bytes at all to all but the last one, where only the closing brace of the file
    // is missing.
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        // Uses the parser directly, so no nodes are built. The view points into `whole`, which
        // outlives the result.
        const eng::Result<eng::SceneDocument> result =
            eng::parseSceneDocument(std::string_view(whole).substr(0, length));
        EXPECT_FALSE(result);
        // A failed result must say why, also for a cut that leaves a tiny fragment.
        EXPECT_FALSE(result.error().empty());
    }
}

TEST(MalformedScene, MissingFileGivesOneLine) {
    LogCapture log;
    EXPECT_EQ(SceneReader::createNodeWithFile("no-such-scene.csb"), nullptr);
    // The path in the line is the caller's own, so a missing file can be traced back to the
    // request.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("no-such-scene.csb"));

    tovo::test::TempDir dir;
    // Unlike the first file this one exists and can be read, so it is refused for its contents.
    const std::string empty = dir.write("empty.csb", "");
    // Without this the line about the missing file would still be there and the count below would
    // be 2.
    log.clear();
    EXPECT_EQ(SceneReader::createNodeWithFile(empty), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("empty.csb"));
}

}  // namespace
