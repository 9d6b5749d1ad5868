// Reading back the settings and reminders files.
#include "tests/scenarios/support/UserFiles.h"

#include <simdjson.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tovo::scenario {

// All or nothing: one bad value rejects the whole file. The type name is checked for being there
// but dropped, so {"int":4} reads as 4, and a string keeps its JSON quotes.
std::optional<std::map<std::string, std::string>> readSettings(const std::string& path, std::string& why) {
    simdjson::dom::parser parser;
    simdjson::padded_string text;
    if (simdjson::padded_string::load(path).get(text) != simdjson::SUCCESS) {
        why = "cannot read " + path;
        return std::nullopt;
    }
    simdjson::dom::object root, values;
    std::string_view format;
    if (parser.parse(text).get(root) != simdjson::SUCCESS || root["format"].get(format) != simdjson::SUCCESS ||
        format != "tovosport-user-defaults" || root["values"].get(values) != simdjson::SUCCESS) {
        // Quotes at most 200 bytes, so that a large file does not flood the test's message.
        why = "not a settings file: " + std::string(text.data(), std::min<size_t>(text.size(), 200));
        return std::nullopt;
    }
    std::map<std::string, std::string> out;
    for (auto [key, typed] : values) {
        simdjson::dom::object one;
        if (typed.get(one) != simdjson::SUCCESS || one.size() != 1) {
            why = "value of '" + std::string(key) + "' is not {type: value}";
            return std::nullopt;
        }
        // Runs exactly once, as the size was checked above.
        for (auto [type, value] : one) out[std::string(key)] = simdjson::minify(value);
    }
    return out;
}

// A file that exists but is empty fails on the header, unlike a missing one.
std::string checkReminders(const std::string& path) {
    if (!std::filesystem::exists(path)) return {};
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line) || line != "tovosport-reminders\t1") return "wrong header: " + line;
    int number = 1;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty()) continue;
        std::istringstream fields(line);
        std::string field;
        int count = 0;
        std::string due;
        while (std::getline(fields, field, '\t')) {
            if (count++ == 0) due = field;
        }
        // A record needs four or more tab-separated fields, the first of them digits only: "-5" as
        // the due field is refused for its minus sign.
        if (count < 4 || due.empty() || due.find_first_not_of("0123456789") != std::string::npos)
            return "line " + std::to_string(number) + " is not a reminder: " + line;
    }
    return {};
}

}  // namespace tovo::scenario
