// The strict reader under every JSON file format of the platform (scene files, skeletons): typed reads
// with ranges over simdjson's DOM, a key check, and the place of the first fault ("bones[2].parent").
//
// Every read answers false after recording a message; the first message is kept, so a chain of reads
// joined with && stops at the first fault and reports it. Any thread (one reader per document).
#pragma once

#include "engine/base/Math.h"

#include <simdjson.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng::json {

using Element = simdjson::dom::element;
using Object = simdjson::dom::object;
using Array = simdjson::dom::array;

// Where a value sits in the document. Paths chain through the stack of the walk and are spelled out only
// when a read fails, so a clean document costs no strings.
struct Path {
    const Path* parent = nullptr;
    std::string_view key;  // member name; empty for an array index or the document itself
    size_t index = 0;

    Path operator[](size_t i) const { return Path{this, {}, i}; }
    Path operator/(std::string_view member) const { return Path{this, member, 0}; }
    // "animations[2].bones[0]"; empty for the document.
    std::string str() const;
};

inline constexpr Path kDocument{};

// Limits of a string read.
struct StringRule {
    size_t maxBytes = 64 * 1024;
    bool allowEmpty = true;
};

class Reader {
public:
    // Records `message` at `where` (the first fault only) and answers false.
    bool fail(const Path& where, const std::string& message);
    const std::string& error() const { return m_error; }

    bool object(Element value, const Path& where, Object& out);
    bool array(Element value, const Path& where, Array& out);
    // Refuses a key given twice and, when `allowed` is not empty, a key not in it ("unknown key for WHAT").
    bool checkKeys(Object object, const Path& where, std::initializer_list<std::string_view> allowed,
                   std::string_view what);

    // A finite number within [min, max].
    bool number(Element value, const Path& where, float min, float max, float& out);
    // A whole number within [min, max].
    bool integer(Element value, const Path& where, int64_t min, int64_t max, int64_t& out);
    bool integer(Element value, const Path& where, int& out);  // the int range
    bool boolean(Element value, const Path& where, bool& out);
    // A string without NUL characters, within the rule's limits.
    bool string(Element value, const Path& where, std::string_view& out, StringRule rule = {});
    bool string(Element value, const Path& where, std::string& out, StringRule rule = {});
    // An array of exactly `count` numbers within [min, max].
    bool numbers(Element value, const Path& where, size_t count, float min, float max, float* out);
    // [r, g, b] or, when `maxCount` is 4, also [r, g, b, a]: integers 0-255. Missing alpha stays 255.
    bool colorBytes(Element value, const Path& where, size_t maxCount, uint8_t (&out)[4]);
    // "rrggbb" or "rrggbbaa"; missing alpha is 1.
    bool hexColor(Element value, const Path& where, Color4F& out);

    // The member `key` of `object`: false (with a message) when it is missing.
    bool required(Object object, std::string_view key, const Path& where, Element& out);
    // Calls read(element, where / key) when the member exists; an absent member leaves everything as it is.
    template <class Read>
    bool optional(Object object, std::string_view key, const Path& where, Read&& read) {
        Element value;
        const simdjson::error_code code = object[key].get(value);
        if (code == simdjson::NO_SUCH_FIELD) return true;
        if (code != simdjson::SUCCESS) return fail(where / key, "unreadable member");
        return read(value, where / key);
    }

private:
    std::string m_error;
};

}  // namespace eng::json
