// A small reader of XML property lists (dict, array, string, integer, real, true, false, data, date).
#pragma once

#include "engine/base/Result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

struct PlistEntry;

struct PlistValue {
    enum class Type { String, Integer, Real, Bool, Dict, Array };
    Type type = Type::String;
    std::string string;  // String (also the raw text of data and date elements)
    int64_t integer = 0;
    double real = 0.0;
    bool boolean = false;
    std::vector<PlistEntry> dict;  // in file order
    std::vector<PlistValue> array;

    // The value of `key` in a dict, or null (also for other types).
    const PlistValue* find(std::string_view key) const;
    // The string of `key` when it is a string, else `fallback`.
    std::string stringOf(std::string_view key, const std::string& fallback = {}) const;
    // True/false of `key`; integers count as true when not 0.
    bool boolOf(std::string_view key, bool fallback = false) const;
    // The number of `key` (integer or real), else `fallback`.
    double numberOf(std::string_view key, double fallback = 0.0) const;
};

// One key of a dict. A struct of its own (not std::pair) so the recursive type stays valid for every
// standard library.
struct PlistEntry {
    std::string key;
    PlistValue value;
};

// Parses a whole property list document. When it is not one, the error names `name` and what was wrong,
// and the same text goes to the engine log in one line. Any thread.
Result<PlistValue> parsePlist(std::string_view xml, const std::string& name);

// The numbers in a geometry string such as "{{1,2},{3,4}}" or "{5, 6}", in order; an error when the
// text holds anything but braces, commas, spaces and numbers (not logged).
Result<std::vector<float>> parsePlistNumbers(std::string_view text);

}  // namespace eng
