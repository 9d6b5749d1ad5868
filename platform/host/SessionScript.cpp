// Parsing of scripted sessions.
#include "host/SessionScript.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace eng::host {
namespace {

bool validName(const std::string& name) {
    // Without '.' and '/' a name can neither carry an extension nor leave its folder. The lambda
    // takes unsigned char because isalnum is undefined for negative values.
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_';
    });
}

// Node and area names as scene files and skeletons spell them; '.' appears in picture-like names. A
// pattern may end with '*'.
bool validNodeName(const std::string& name, bool pattern) {
    // One final '*' is removed and the rest must pass as a plain name: "answer-btn-*" is checked
    // as "answer-btn-". A lone "*" fails, and so does "a**", whose remaining star is not allowed.
    if (pattern && name.size() > 1 && name.back() == '*')
        return validNodeName(name.substr(0, name.size() - 1), false);
    return !name.empty() && name.size() <= 128 && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_' || c == '.';
    });
}

}  // namespace

// Reads each line as words and stops at the first bad one, so a script is accepted whole or not at
// all.
Result<std::vector<ScriptCommand>> parseSessionScript(const std::string& text) {
    std::vector<ScriptCommand> commands;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines are counted too, so the number matches what an editor shows.
        ++number;
        // A '#' cuts the line even in the middle of a word.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string at;
        if (!(words >> at)) continue;
        auto fail = [&](const std::string& why) {
            return Error{"line " + std::to_string(number) + ": " + why};
        };
        ScriptCommand c;
        c.line = number;
        std::string verb;
        if (at != "at" || !(words >> c.at >> verb) || c.at < 0.0)
            return fail("expected 'at SECONDS COMMAND'");
        // Written as a negated comparison so that a NaN, for which every comparison is false,
        // would be refused too.
        if (!(c.at <= kMaxScriptSeconds)) return fail("at SECONDS is at most 10^7");
        if (verb == "tap") {
            c.kind = ScriptCommand::Kind::Tap;
            if (!(words >> c.x >> c.y)) return fail("tap needs X Y in design units");
        } else if (verb == "tap-node") {
            c.kind = ScriptCommand::Kind::TapNode;
            if (!(words >> c.argument) || !validNodeName(c.argument, true))
                return fail("tap-node needs a NAME");
            // Stands when no fractions follow the name: the middle of the node.
            c.x = c.y = 0.5f;
            std::string fx;
            // The next word may be "tag" or FX, so it is read as text first and turned into a
            // number only in the second case.
            if (words >> fx && fx != "tag") {
                std::istringstream fractions(fx);
                // Reaching the end of the word proves that all of it was a number: "0.5%" stops at
                // the '%' and is refused.
                if (!(fractions >> c.x) || !fractions.eof() || !(words >> c.y) ||
                    !(c.x >= 0.f && c.x <= 1.f) || !(c.y >= 0.f && c.y <= 1.f)) {
                    return fail("tap-node NAME takes FX FY between 0 and 1");
                }
                // A read at the end of the line leaves the string as it was, so without the clear
                // FX itself would be reported below as unexpected.
                if (!(words >> fx)) fx.clear();
            }
            if (fx == "tag") {
                int tag = 0;
                if (!(words >> tag)) return fail("tap-node ... tag needs a number");
                // The optional is set only here; a command without a tag accepts nodes of any tag,
                // and tag 0 remains a real condition.
                c.tag = tag;
            } else if (!fx.empty()) {
                return fail("unexpected '" + fx + "'");
            }
        } else if (verb == "tap-area") {
            c.kind = ScriptCommand::Kind::TapArea;
            // No pattern is allowed, because findAreaPoint looks slots up by their exact name.
            if (!(words >> c.argument) || !validNodeName(c.argument, false))
                return fail("tap-area needs a NAME");
        } else if (verb == "key") {
            c.kind = ScriptCommand::Kind::Key;
            if (!(words >> c.argument) || c.argument != "back") return fail("only 'key back' is known");
        } else if (verb == "background") {
            c.kind = ScriptCommand::Kind::Background;
        } else if (verb == "foreground") {
            c.kind = ScriptCommand::Kind::Foreground;
        } else if (verb == "screenshot") {
            c.kind = ScriptCommand::Kind::Screenshot;
            // The name becomes a file name inside the output folder: letters, digits, '-' and '_' only.
            if (!(words >> c.argument) || !validName(c.argument))
                return fail("screenshot needs a plain NAME");
        } else if (verb == "monkey") {
            c.kind = ScriptCommand::Kind::Monkey;
            // Zero seconds is refused along with negative lengths.
            if (!(words >> c.seed >> c.seconds) || !(c.seconds > 0.0) || c.seconds > kMaxScriptSeconds)
                return fail("monkey needs SEED SECONDS (a whole number and up to 10^7 s)");
            std::string option;
            if (words >> option) {
                // The node name is a plain one here, without a final '*'.
                if (option != "no-back-when" || !(words >> c.argument) || !validNodeName(c.argument, false))
                    return fail("monkey SEED SECONDS takes only 'no-back-when NODE'");
            }
        } else if (verb == "memory") {
            c.kind = ScriptCommand::Kind::Memory;
        } else if (verb == "boxes") {
            c.kind = ScriptCommand::Kind::Boxes;
        } else if (verb == "quit") {
            c.kind = ScriptCommand::Kind::Quit;
        } else {
            return fail("unknown command '" + verb + "'");
        }
        std::string extra;
        // Shared by all commands: anything left over is an error, so "background now" fails
        // instead of losing a word unnoticed.
        if (words >> extra) return fail("unexpected '" + extra + "'");
        commands.push_back(std::move(c));
    }
    // SessionRunner::step depends on this order. Stability matters for equal times: a screenshot
    // written above a quit, both at 12, is still taken first.
    std::stable_sort(commands.begin(), commands.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.at < b.at; });
    return commands;
}

}  // namespace eng::host
