// The voice lines' texts, read from the phrase table the voices are built from, shipped in the pack as
// "voice/phrases.txt": one row a line, "NAME | Russian text | English text". Main thread only.
#pragma once

#include <map>
#include <string>
#include <utility>

class PhraseTable {
public:
    // The rows of `text`; blank rows and rows starting with '#' are skipped. A row that is not three
    // fields with a name and two texts, or a name given twice, is skipped with one log line naming
    // `where` and the row's number.
    static PhraseTable parse(const std::string& text, const std::string& where);
    // The table in the pack, read on first use (empty, with one log line, when it is missing).
    static const PhraseTable& shipped();

    // The text of the line `name` in Russian (`russian`) or English; null when the table lacks it.
    const std::string* text(const std::string& name, bool russian) const;
    size_t size() const { return m_rows.size(); }

private:
    std::map<std::string, std::pair<std::string, std::string>> m_rows;  // name -> Russian, English
};
