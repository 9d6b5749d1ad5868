// Typed, range-checked reads over simdjson's DOM.
#include "engine/base/JsonReader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

namespace eng::json {

namespace {

using simdjson::dom::element_type;

std::string shortNumber(double value) {
    // %g keeps six significant digits and drops trailing zeros, so a limit of 0.5 reads "0.5" in
    // the range message rather than "0.500000".
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

// Recurses to the root first, then appends one step per level on the way back. The document gives
// "", "bones" is added without a dot because nothing precedes it, index 2 adds "[2]", and "parent"
// adds ".parent", giving "bones[2].parent". The parent pointers must still be alive here, so a
// Path built from a temporary cannot be kept for later.
std::string Path::str() const {
    if (parent == nullptr) return std::string(key);
    std::string s = parent->str();
    if (key.empty()) return s + "[" + std::to_string(index) + "]";
    return s.empty() ? std::string(key) : s + "." + std::string(key);
}

bool Reader::fail(const Path& where, const std::string& message) {
    // Later faults leave the stored message alone, and the path text is built only for the fault
    // that gets recorded.
    if (m_error.empty()) {
        const std::string at = where.str();
        m_error = at.empty() ? message : at + ": " + message;
    }
    return false;
}

bool Reader::object(Element value, const Path& where, Object& out) {
    if (value.get_object().get(out) != simdjson::SUCCESS) return fail(where, "expected an object");
    return true;
}

bool Reader::array(Element value, const Path& where, Array& out) {
    if (value.get_array().get(out) != simdjson::SUCCESS) return fail(where, "expected an array");
    return true;
}

bool Reader::checkKeys(Object object, const Path& where, std::initializer_list<std::string_view> allowed,
                       std::string_view what) {
    // These views point into the parsed document, so no key is copied. The search is linear for
    // each key, which suits objects with few members.
    std::vector<std::string_view> seen;
    for (simdjson::dom::key_value_pair field : object) {
        // A lookup by key returns the first match, so without this test a second member of the
        // same name would be ignored silently.
        if (std::find(seen.begin(), seen.end(), field.key) != seen.end())
            return fail(where / field.key, "duplicate key");
        seen.push_back(field.key);
        if (allowed.size() != 0 && std::find(allowed.begin(), allowed.end(), field.key) == allowed.end())
            return fail(where / field.key, "unknown key for " + std::string(what));
    }
    return true;
}

bool Reader::number(Element value, const Path& where, float min, float max, float& out) {
    const element_type type = value.type();
    // Integers are accepted here as well as fractions, since get_double converts both; the type
    // test keeps strings, booleans and null out.
    if (type != element_type::DOUBLE && type != element_type::INT64 && type != element_type::UINT64)
        return fail(where, "expected a number");
    double d = 0;
    if (value.get_double().get(d) != simdjson::SUCCESS || !std::isfinite(d))
        return fail(where, "expected a finite number");
    // The comparison runs in double before narrowing, so a value such as 1e300 is refused rather
    // than overflowing the float cast.
    if (d < min || d > max)
        return fail(where, "number out of range [" + shortNumber(min) + ", " + shortNumber(max) + "]");
    out = static_cast<float>(d);
    return true;
}

bool Reader::integer(Element value, const Path& where, int64_t min, int64_t max, int64_t& out) {
    const element_type type = value.type();
    // simdjson reports UINT64 only for values above the int64_t maximum, so such a number is whole
    // but cannot lie in the allowed range. It gets the range message instead of "expected an
    // integer". A number written as 1.0 is a DOUBLE and is refused below.
    if (type == element_type::UINT64) return fail(where, "integer out of range");
    int64_t i = 0;
    if (type != element_type::INT64 || value.get_int64().get(i) != simdjson::SUCCESS)
        return fail(where, "expected an integer");
    if (i < min || i > max)
        return fail(where, "integer out of range [" + std::to_string(min) + ", " + std::to_string(max) + "]");
    out = i;
    return true;
}

bool Reader::integer(Element value, const Path& where, int& out) {
    int64_t i = 0;
    // The limits make the narrowing cast below lossless, and `out` keeps its old value on failure.
    if (!integer(value, where, INT_MIN, INT_MAX, i)) return false;
    out = static_cast<int>(i);
    return true;
}

bool Reader::boolean(Element value, const Path& where, bool& out) {
    if (value.get_bool().get(out) != simdjson::SUCCESS) return fail(where, "expected true or false");
    return true;
}

// The view refers to memory of the parsed document and is valid only as long as that is. `out` is
// set before the limits are tested, so after a false answer it may hold the refused text.
bool Reader::string(Element value, const Path& where, std::string_view& out, StringRule rule) {
    if (value.get_string().get(out) != simdjson::SUCCESS) return fail(where, "expected a string");
    if (out.size() > rule.maxBytes)
        return fail(where, "string longer than " + std::to_string(rule.maxBytes) + " bytes");
    if (!rule.allowEmpty && out.empty()) return fail(where, "empty string");
    if (out.find('\0') != std::string_view::npos) return fail(where, "string holds a NUL character");
    return true;
}

bool Reader::string(Element value, const Path& where, std::string& out, StringRule rule) {
    std::string_view s;
    // Checking through a view first means the caller's string changes only when the text passes
    // all the rules.
    if (!string(value, where, s, rule)) return false;
    out.assign(s);
    return true;
}

bool Reader::numbers(Element value, const Path& where, size_t count, float min, float max, float* out) {
    Array items;
    // The count is tested before anything is written, so `out` needs room for exactly `count`
    // floats. If a later item fails, the items before it have already been stored.
    if (value.get_array().get(items) != simdjson::SUCCESS || items.size() != count)
        return fail(where, "expected an array of " + std::to_string(count) + " numbers");
    size_t i = 0;
    for (Element item : items) {
        if (!number(item, where[i], min, max, out[i])) return false;
        ++i;
    }
    return true;
}

// `maxCount` must not exceed 4, because it is the only bound on how many items are written into
// `out`.
bool Reader::colorBytes(Element value, const Path& where, size_t maxCount, uint8_t (&out)[4]) {
    Array items;
    if (value.get_array().get(items) != simdjson::SUCCESS || items.size() < 3 || items.size() > maxCount) {
        return fail(where, maxCount == 4 ? "expected [r, g, b] or [r, g, b, a] with integers 0-255"
                                         : "expected [r, g, b] with integers 0-255");
    }
    // Set before the loop so that a fourth item, when present, overwrites it.
    out[3] = 255;
    size_t i = 0;
    for (Element item : items) {
        int64_t v = 0;
        if (!integer(item, where[i], 0, 255, v)) return false;
        out[i++] = static_cast<uint8_t>(v);
    }
    return true;
}

bool Reader::hexColor(Element value, const Path& where, Color4F& out) {
    std::string_view hex;
    if (!string(value, where, hex)) return false;
    // An even length also guarantees that the inner loop below always finds two digits per
    // channel.
    if (hex.size() != 6 && hex.size() != 8) return fail(where, "expected \"rrggbb\" or \"rrggbbaa\"");
    float channels[4] = {1.f, 1.f, 1.f, 1.f};
    for (size_t i = 0; i < hex.size(); i += 2) {
        int byte = 0;
        for (size_t j = i; j < i + 2; ++j) {
            const char ch = hex[j];
            const int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                              : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                              : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                       : -1;
            if (digit < 0) return fail(where, "not a hexadecimal colour");
            // The first digit is the high one: "80" gives 8, then 8 * 16 + 0 = 128, stored as 128
            // / 255, about 0.502. Thus "ff8000" becomes (1, 0.502, 0, 1).
            byte = byte * 16 + digit;
        }
        channels[i / 2] = static_cast<float>(byte) / 255.f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

bool Reader::required(Object object, std::string_view key, const Path& where, Element& out) {
    // The fault is placed at the object, not at the key, since there is no member to point to.
    if (object[key].get(out) != simdjson::SUCCESS) return fail(where, "missing \"" + std::string(key) + "\"");
    return true;
}

}  // namespace eng::json
