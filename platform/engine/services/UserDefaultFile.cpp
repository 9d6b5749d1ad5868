// The user-defaults file format: parsing and writing its JSON text.
#include "engine/services/UserDefaultFile.h"

#include <simdjson.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string_view>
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

namespace {

bool isNumberType(std::string_view type) {
    return type == "int" || type == "float" || type == "double";
}

// Whether `token` is a number as JSON spells it: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view token) {
    size_t i = 0;
    const auto digits = [&] {
        const size_t from = i;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i;
        return i > from;
    };
    if (i < token.size() && token[i] == '-') ++i;
    if (i < token.size() && token[i] == '0') {
        ++i;
    } else if (!digits()) {
        return false;
    }
    if (i < token.size() && token[i] == '.' && (++i, !digits())) return false;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
        if (!digits()) return false;
    }
    return i == token.size();
}

// Whether the DOM parser refuses `token` (a number beyond 64 bits, or beyond the double range).
bool beyondEveryType(std::string_view token) {
    simdjson::dom::parser parser;
    simdjson::dom::element element;
    const auto error = parser.parse(simdjson::padded_string(token)).get(element);
    return error == simdjson::NUMBER_ERROR;
}

// The DOM parser refuses a whole document for one number beyond every type. This finds, with the
// on-demand parser, the values' numbers it refuses and gives a copy of the text with each replaced by
// null (their keys in `nulled`); nullopt when there is none, or the text cannot be walked.
std::optional<std::string> withHugeNumbersNulled(const std::string& text, std::set<std::string>& nulled) {
    simdjson::padded_string padded(text);
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document doc;
    simdjson::ondemand::object root, values;
    if (parser.iterate(padded).get(doc) || doc.get_object().get(root) ||
        root["values"].get_object().get(values))
        return std::nullopt;
    std::string patched = text;
    for (auto field : values) {
        std::string_view key, type, token;
        simdjson::ondemand::object typed;
        if (field.unescaped_key().get(key) || field.value().get_object().get(typed)) return std::nullopt;
        for (auto entry : typed) {
            simdjson::ondemand::value v;
            if (entry.unescaped_key().get(type) || entry.value().get(v)) return std::nullopt;
            token = v.raw_json_token();
            // The raw token runs on over the blanks after it.
            token = token.substr(0, token.find_last_not_of(" \t\r\n") + 1);
            if (!isNumberType(type) || !isJsonNumber(token) || !beyondEveryType(token)) continue;
            // Every such number is longer than "null" (the shortest, like 1e309, has five characters).
            const size_t at = static_cast<size_t>(token.data() - padded.data());
            patched.replace(at, token.size(), "null" + std::string(token.size() - 4, ' '));
            nulled.emplace(key);
        }
    }
    if (nulled.empty()) return std::nullopt;
    return patched;
}

}  // namespace

bool parse(const std::string& text, std::map<std::string, UserDefault::Value>& out, std::string& why,
           std::vector<DroppedKey>& dropped) {
    simdjson::dom::parser parser;
    simdjson::padded_string padded(text);
    simdjson::dom::element root;
    std::set<std::string> nulled;  // keys whose number was beyond every type
    auto error = parser.parse(padded).get(root);
    if (error == simdjson::NUMBER_ERROR) {
        if (const std::optional<std::string> patched = withHugeNumbersNulled(text, nulled)) {
            padded = simdjson::padded_string(*patched);
            error = parser.parse(padded).get(root);
        }
    }
    if (error) {
        why = simdjson::error_message(error);
        return false;
    }
    std::string_view format;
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
        if (entry.get(typed) || typed.size() != 1) {
            why = "bad entry for key " + std::string(key);
            return false;
        }
        auto [type, v] = *typed.begin();
        bool b;
        int64_t i;
        double d;
        std::string_view s;
        // A number the store cannot hold costs only its key, not the file.
        if (v.is_null() && nulled.count(std::string(key)) != 0) {
            dropped.push_back({std::string(key), "a number beyond every number type"});
        } else if (type == "bool" && !v.get(b)) {
            out[std::string(key)] = b;
        } else if (type == "int" && !v.get(i) && i >= INT32_MIN && i <= INT32_MAX) {
            out[std::string(key)] = static_cast<int>(i);
        } else if (type == "int" && (v.is_int64() || v.is_uint64())) {
            dropped.push_back({std::string(key), "a whole number out of the int range"});
        } else if (type == "int" && v.is_double()) {
            dropped.push_back({std::string(key), "not a whole number"});
        } else if (type == "float" && !v.get(d)) {
            // Beyond the float range the value would become infinity, which the file cannot hold.
            const float f = static_cast<float>(d);
            if (std::isfinite(f)) out[std::string(key)] = f;
            else dropped.push_back({std::string(key), "a number out of the float range"});
        } else if (type == "double" && !v.get(d)) {
            out[std::string(key)] = d;
        } else if (type == "string" && !v.get(s)) {
            out[std::string(key)] = std::string(s);
        } else {
            why = "bad value for key " + std::string(key);
            return false;
        }
    }
    return true;
}

}  // namespace eng::userdefaults
