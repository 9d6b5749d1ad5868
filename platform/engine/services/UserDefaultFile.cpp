// The user-defaults file format: parsing and writing its JSON text.
#include "engine/services/UserDefaultFile.h"

#include <simdjson.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "engine/base/Trace.h"

namespace eng::userdefaults {

// Turns the store's typed values into JSON text and back, without touching files. Each value is
// wrapped in an object whose single member is named after its type, so parse can rebuild the same
// variant type that serialise was given; JSON numbers alone would not tell int, float and double
// apart. The store calls parse when it loads and serialise when it flushes.
std::string serialise(const std::map<std::string, UserDefault::Value>& values) {
    std::string out = "{\"format\":\"";
    out += kFormatName;
    out += "\",\"version\":1,\"values\":{";
    bool first = true;
    for (const auto& [key, value] : values) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        trace::appendJsonString(out, key);
        out += ":{";
        char buf[40];
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, bool>) {
                    out += v ? "\"bool\":true" : "\"bool\":false";
                } else if constexpr (std::is_same_v<T, int>) {
                    std::snprintf(buf, sizeof buf, "\"int\":%d", v);
                    out += buf;
                } else if constexpr (std::is_same_v<T, float>) {
                    // Nine significant digits are enough to read back the same float: 0.1f is
                    // written as 0.100000001. A double needs 17.
                    std::snprintf(buf, sizeof buf, "\"float\":%.9g", static_cast<double>(v));
                    out += buf;
                } else if constexpr (std::is_same_v<T, double>) {
                    std::snprintf(buf, sizeof buf, "\"double\":%.17g", v);
                    out += buf;
                } else {
                    out += "\"string\":";
                    trace::appendJsonString(out, v);
                }
            },
            value);
        out += '}';
    }
    out += "\n}}\n";
    return out;
}

bool parse(const std::string& text, std::map<std::string, UserDefault::Value>& out, std::string& why,
           std::vector<DroppedKey>& dropped) {
    simdjson::dom::parser parser;
    simdjson::padded_string padded(text);
    simdjson::dom::element root;
    if (auto error = parser.parse(padded).get(root)) {
        why = simdjson::error_message(error);
        return false;
    }
    std::string_view format;
    // simdjson's get returns an error code, so a true result means failure. A root that is not an
    // object or has no such member ends here too.
    if (root["format"].get(format) || format != kFormatName) {
        why = "not a user-defaults file";
        return false;
    }
    simdjson::dom::object values;
    if (root["values"].get(values)) {
        why = "no \"values\" object";
        return false;
    }
    for (auto [key, entry] : values) {
        simdjson::dom::object typed;
        // Exactly one member is required, as two types for one key would be ambiguous. A malformed
        // entry rejects the whole file, unlike a number that is merely out of range.
        if (entry.get(typed) || typed.size() != 1) {
            why = "bad entry for key " + std::string(key);
            return false;
        }
        auto [type, v] = *typed.begin();
        bool b;
        int64_t i;
        double d;
        std::string_view s;
        if (type == "bool" && !v.get(b)) {
            out[std::string(key)] = b;
        } else if (type == "int" && !v.get(i) && i >= INT32_MIN && i <= INT32_MAX) {
            // 3000000000 fails this range test, falls to the next branch and is dropped; 1.5 under
            // "int" matches neither and makes the file invalid.
            out[std::string(key)] = static_cast<int>(i);
        } else if (type == "int" && (v.is_int64() || v.is_uint64())) {
            // A whole number the store cannot hold: only this key is lost, not the file.
            dropped.push_back({std::string(key), "a whole number out of the int range"});
        } else if (type == "float" && !v.get(d)) {
            // Beyond the float range the value would become infinity, which the file cannot hold.
            const float f = static_cast<float>(d);
            if (std::isfinite(f)) out[std::string(key)] = f;
            else dropped.push_back({std::string(key), "a number out of the float range"});
        } else if (type == "double" && !v.get(d)) {
            // Whole numbers are accepted here and for float as well, which is needed because %g
            // writes 1.0 as plain 1.
            out[std::string(key)] = d;
        } else if (type == "string" && !v.get(s)) {
            // The view points into the parser's buffer, which ends with this function, so the text
            // is copied.
            out[std::string(key)] = std::string(s);
        } else {
            why = "bad value for key " + std::string(key);
            return false;
        }
    }
    return true;
}

}  // namespace eng::userdefaults
