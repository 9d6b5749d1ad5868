// Reading a run's trace back, and the end-of-run summary.
#include "host/RunReport.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "engine/base/UserFile.h"

namespace eng::host {
namespace {

// Position just after the value of a JSON string starting at `quote` (the opening quote), with the text
// unescaped into `out`.
size_t readJsonString(const std::string& line, size_t quote, std::string& out) {
    size_t i = quote + 1;
    // Stops at the first unescaped quote or at the end of the line, so a string cut short yields
    // what was there. Text is appended to out, which callers therefore pass in empty.
    while (i < line.size() && line[i] != '"') {
        if (line[i] == '\\' && i + 1 < line.size()) {
            // Stepping onto the escaped character here keeps an escaped quote from ending the
            // string.
            const char e = line[++i];
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u':
                    // Control characters only are written as \u00XX; keep them readable.
                    if (i + 4 < line.size()) {
                        out += static_cast<char>(std::strtol(line.substr(i + 1, 4).c_str(), nullptr, 16));
                        i += 4;
                    }
                    break;
                default:
                    // Quotes, backslashes and slashes stand for themselves once the backslash is
                    // dropped.
                    out += e;
                    break;
            }
        } else {
            out += line[i];
        }
        ++i;
    }
    // For a string without its closing quote this is size() + 1, so callers compare the result
    // with the line's length before indexing.
    return i + 1;
}

// A missing field counts as 0, so an event without a time is listed at 0.00 s.
double number(const std::string& text) {
    return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
}

}  // namespace

// String values come back unescaped and others as their raw text, such as 1.5 or true. An absent
// key, a malformed line and an empty value all give an empty string, so callers cannot tell them
// apart.
std::string traceField(const std::string& line, const std::string& key) {
    // Walks the top-level members in order, so a key inside a string value never matches.
    size_t i = line.find('{');
    if (i == std::string::npos) return {};
    ++i;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == ',')) ++i;
        // The closing brace ends the walk here, as does anything else that cannot begin a key.
        if (i >= line.size() || line[i] != '"') return {};
        std::string name;
        i = readJsonString(line, i, name);
        while (i < line.size() && (line[i] == ' ' || line[i] == ':')) ++i;
        if (i >= line.size()) return {};
        std::string value;
        if (line[i] == '"') {
            i = readJsonString(line, i, value);
        } else {
            // A bare value runs up to the next comma or brace. In {"t":1.5,"kind":"x"} the value
            // of t is 1.5 and i rests on the comma, which the next round skips.
            const size_t end = line.find_first_of(",}", i);
            value = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end == std::string::npos ? line.size() : end;
        }
        if (name == key) return value;
    }
    return {};
}

RunReport readRunReport(const std::string& traceFile, uint64_t maxBytes) {
    RunReport report;
    // A trace sent to a device or a pipe (/dev/stdout, /dev/full) cannot be read back: reading one
    // would wait, or never end.
    const UserFileRead read = readUserFile(traceFile, static_cast<size_t>(maxBytes), FinalLink::Follow);
    // Only a refusal ends the work here, with the reason kept and the lists empty. With any other
    // status the bytes that came back are parsed, and no bytes give an empty report.
    if (read.status == UserFileRead::Status::Refused) {
        report.unreadable = read.why;
        return report;
    }
    std::istringstream in(read.bytes);
    std::string line;
    while (std::getline(in, line)) {
        const std::string kind = traceField(line, "kind");
        // Skips blank lines and lines broken off before their kind; kinds not handled below are
        // passed over as well.
        if (kind.empty()) continue;
        const double t = number(traceField(line, "t"));
        if (kind == "level.change") {
            report.levels.push_back({t, traceField(line, "name")});
        } else if (kind == "sound.play") {
            report.sounds.push_back({t, traceField(line, "name")});
        } else if (kind == "settings.write") {
            report.settings.push_back({t, traceField(line, "key") + "=" + traceField(line, "value")});
        } else if (kind == "notify.push") {
            char due[48];
            // There are 3.6e6 milliseconds in an hour, so a delay_ms of 5400000 prints as 1.5 h.
            std::snprintf(due, sizeof due, "in %5.1f h: ", number(traceField(line, "delay_ms")) / 3.6e6);
            report.reminders.push_back({t, due + traceField(line, "message")});
        } else if (kind == "screenshot" && traceField(line, "ok") == "true") {
            // A screenshot is paired with the latest level change read so far, which relies on the
            // trace being in the order of events. One taken before any level gets an empty name.
            report.stops.push_back(
                {t, traceField(line, "file"), report.levels.empty() ? "" : report.levels.back().text});
        }
    }
    return report;
}

void printRunSummary(const RunReport& report, std::FILE* out) {
    std::fprintf(out, "  levels visited (%zu):\n", report.levels.size());
    for (const auto& level : report.levels)
        std::fprintf(out, "    %8.2f s  %s\n", level.t, level.text.c_str());

    // The map counts the plays of each name and sorts by name, so equal runs print equal lists.
    // Plays of a, b, a give "3 plays of 2 sounds".
    std::map<std::string, int> sounds;
    for (const auto& sound : report.sounds) ++sounds[sound.text];
    std::fprintf(out, "  sounds played: %zu plays of %zu sounds\n", report.sounds.size(), sounds.size());
    for (const auto& [name, count] : sounds) std::fprintf(out, "    %3d x %s\n", count, name.c_str());

    std::fprintf(out, "  settings written (%zu):\n", report.settings.size());
    for (const auto& setting : report.settings)
        std::fprintf(out, "    %8.2f s  %s\n", setting.t, setting.text.c_str());

    std::fprintf(out, "  reminders scheduled: %zu\n", report.reminders.size());
    for (const auto& reminder : report.reminders) std::fprintf(out, "    %s\n", reminder.text.c_str());
}

}  // namespace eng::host
