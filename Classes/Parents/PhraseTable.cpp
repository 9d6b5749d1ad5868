// The phrase table: parsing the pack's copy of the voice lines' texts.
#include "Classes/Parents/PhraseTable.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"

namespace {

// Path inside the pack, used both to read the file and to name it in the log lines of parse.
constexpr const char* kShippedTable = "voice/phrases.txt";

std::string trimmed(const std::string& text) {
    // '\r' counts as blank, so a table saved with Windows line ends gives the same cells as one
    // without.
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Cuts `row` at each bar and keeps empty cells, so n bars give n + 1 cells: "p-1 | text |" gives
// "p-1", "text" and "", which parse then rejects for its empty third cell.
std::vector<std::string> fields(const std::string& row) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (;;) {
        const size_t bar = row.find('|', start);
        cells.push_back(
            trimmed(row.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos) return cells;
        start = bar + 1;
    }
}

}  // namespace

PhraseTable PhraseTable::parse(const std::string& text, const std::string& where) {
    PhraseTable table;
    size_t start = 0;
    // The number goes up for skipped rows too, so a logged number is the row's line in the file,
    // counted from 1.
    for (int number = 1; start < text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string row = trimmed(text.substr(start, end - start));
        // Steps over the '\n'. After a last row without one, start is one past the size and the
        // loop ends.
        start = end + 1;
        if (row.empty() || row.front() == '#') continue;
        const std::vector<std::string> cells = fields(row);
        if (cells.size() != 3 || cells[0].empty() || cells[1].empty() || cells[2].empty()) {
            eng::engineLog("phrases: %s:%d: expected NAME | Russian | English; row skipped", where.c_str(),
                           number);
            continue;
        }
        // try_emplace leaves a name already present untouched and reports false, which is how a
        // repeat is noticed.
        if (!table.m_rows.try_emplace(cells[0], cells[1], cells[2]).second)
            eng::engineLog("phrases: %s:%d: %s is given twice; the first row holds", where.c_str(), number,
                           cells[0].c_str());
    }
    return table;
}

const PhraseTable& PhraseTable::shipped() {
    // Built once, on the first call, and kept until the program ends, so pointers handed out by
    // text() stay good. An empty file counts as a missing one: the table has size 0, on which
    // CaptionLayer::showLine returns early.
    static const PhraseTable table = [] {
        const std::string text = eng::FileUtils::getInstance()->getStringFromFile(kShippedTable);
        if (text.empty()) eng::engineLog("phrases: no %s in the pack; no captions", kShippedTable);
        return parse(text, kShippedTable);
    }();
    return table;
}

const std::string* PhraseTable::text(const std::string& name, bool russian) const {
    const auto found = m_rows.find(name);
    if (found == m_rows.end()) return nullptr;
    return russian ? &found->second.first : &found->second.second;
}
