// Property-list parsing over pugixml.
#include "engine/render/Plist.h"

#include "engine/base/Log.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace eng {

namespace {

// Turns property-list XML into a tree of PlistValue and answers typed lookups in it with
// fallbacks. parsePlist() calls parseDocument(), which finds the top value and lets parseNode()
// recurse through arrays and dicts. The first error stops the whole parse: its text travels up
// through one string, gets the document's name in front and is logged once in parsePlist().
// parsePlistNumbers() stands apart and only splits geometry strings into floats.
constexpr int kMaxDepth = 64;

bool parseNode(const pugi::xml_node& node, PlistValue& out, int depth, std::string& error) {
    // The top value has depth 0, so depth 64 still passes and 65 fails; this bounds the recursion
    // on deeply nested input.
    if (depth > kMaxDepth) {
        error = "nesting too deep";
        return false;
    }
    const std::string_view tag = node.name();
    if (tag == "string" || tag == "data" || tag == "date") {
        out.type = PlistValue::Type::String;
        out.string = node.child_value();
    } else if (tag == "integer") {
        out.type = PlistValue::Type::Integer;
        const std::string_view text = node.child_value();
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out.integer);
        // The whole text must be used up: "12" passes, while "12px", " 12" and an empty element
        // fail. A number too large for int64_t comes back through ec.
        if (ec != std::errc() || end != text.data() + text.size()) {
            error = "bad integer '" + std::string(text) + "'";
            return false;
        }
    } else if (tag == "real") {
        out.type = PlistValue::Type::Real;
        const std::string text = node.child_value();
        char* end = nullptr;
        out.real = std::strtod(text.c_str(), &end);
        // On empty text strtod stops where it began, which is also the end, so emptiness needs its
        // own test.
        if (text.empty() || end != text.c_str() + text.size()) {
            error = "bad real '" + text + "'";
            return false;
        }
    } else if (tag == "true" || tag == "false") {
        out.type = PlistValue::Type::Bool;
        out.boolean = tag == "true";
    } else if (tag == "array") {
        out.type = PlistValue::Type::Array;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            PlistValue value;
            if (!parseNode(child, value, depth + 1, error)) return false;
            out.array.push_back(std::move(value));
        }
    } else if (tag == "dict") {
        out.type = PlistValue::Type::Dict;
        // Each round consumes a key and the element after it. Nodes that are not elements are
        // passed over between the two.
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            if (std::strcmp(child.name(), "key") != 0) {
                error = std::string("<") + child.name() + "> where a <key> belongs";
                return false;
            }
            pugi::xml_node valueNode = child.next_sibling();
            while (valueNode && valueNode.type() != pugi::node_element) valueNode = valueNode.next_sibling();
            if (!valueNode) {
                error = std::string("key '") + child.child_value() + "' without a value";
                return false;
            }
            PlistValue value;
            if (!parseNode(valueNode, value, depth + 1, error)) return false;
            // Repeated keys are all kept; find() returns the first of them.
            out.dict.push_back({child.child_value(), std::move(value)});
            // Stepping onto the value lets the loop's own advance land on the next key.
            child = valueNode;
        }
    } else {
        error = "unknown element <" + std::string(tag) + ">";
        return false;
    }
    return true;
}

Result<PlistValue> parseDocument(std::string_view xml, const std::string& name) {
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size());
    if (!result) {
        return Error{name + " is not valid XML: " + result.description() + " at offset " +
                     std::to_string(result.offset)};
    }
    pugi::xml_node root = doc.child("plist");
    // Without a plist root the null node runs through the loop and ends in the error below.
    pugi::xml_node top = root ? root.first_child() : pugi::xml_node();
    while (top && top.type() != pugi::node_element) top = top.next_sibling();
    if (!top) {
        return Error{name + " has no <plist> element with a value"};
    }
    PlistValue value;
    std::string error;
    if (!parseNode(top, value, 0, error)) {
        return Error{name + ": " + error};
    }
    return value;
}

}  // namespace

const PlistValue* PlistValue::find(std::string_view key) const {
    if (type != Type::Dict) return nullptr;
    // A linear search, so each lookup costs time in proportion to the dict's size. The pointer is
    // into this dict and is valid only while the dict is unchanged.
    for (const auto& [k, v] : dict) {
        if (k == key) return &v;
    }
    return nullptr;
}

std::string PlistValue::stringOf(std::string_view key, const std::string& fallback) const {
    const PlistValue* v = find(key);
    // Data and date elements are stored as strings too, so their raw text is returned here as
    // well.
    return v && v->type == Type::String ? v->string : fallback;
}

bool PlistValue::boolOf(std::string_view key, bool fallback) const {
    const PlistValue* v = find(key);
    if (!v) return fallback;
    if (v->type == Type::Bool) return v->boolean;
    if (v->type == Type::Integer) return v->integer != 0;
    return fallback;
}

double PlistValue::numberOf(std::string_view key, double fallback) const {
    const PlistValue* v = find(key);
    if (!v) return fallback;
    // Integers beyond 2^53 in magnitude may lose their lowest digits in a double.
    if (v->type == Type::Integer) return static_cast<double>(v->integer);
    if (v->type == Type::Real) return v->real;
    return fallback;
}

Result<PlistValue> parsePlist(std::string_view xml, const std::string& name) {
    const Result<PlistValue> parsed = parseDocument(xml, name);
    if (!parsed) engineLog("Plist: %s", parsed.error().c_str());
    return parsed;
}

// Braces, commas and blanks all count as plain separators, so "{{1,2},{3,4}}" gives 1, 2, 3, 4
// with the nesting lost, and "{}" gives an empty list. Braces are not matched against each other.
Result<std::vector<float>> parsePlistNumbers(std::string_view text) {
    std::vector<float> numbers;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '{' || c == '}' || c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        // One number runs to the next separator. strtof on a copy: floating-point from_chars is not in
        // every C++ library the game is built with (the browser's); the C library's reads '.' whatever
        // the locale, since the game never sets one.
        size_t tokenEnd = text.find_first_of("{}, \t\n\r", i);
        if (tokenEnd == std::string_view::npos) tokenEnd = text.size();
        const std::string token(text.substr(i, tokenEnd - i));
        char* end = nullptr;
        const float value = std::strtof(token.c_str(), &end);
        // A token must be a number to its last character: "5px" stops strtof at the p and fails
        // with the offset of the 5.
        if (token.empty() || end != token.c_str() + token.size()) {
            return Error{"not a number at offset " + std::to_string(i)};
        }
        numbers.push_back(value);
        i = tokenEnd;
    }
    return numbers;
}

}  // namespace eng
