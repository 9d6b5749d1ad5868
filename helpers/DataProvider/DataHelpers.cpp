// File-name normalisation and the duration-range parser.
#include "helpers/DataProvider/DataHelpers.h"

#include <cstdio>
#include <vector>

#include "helpers/svh-utils/StringUtils.h"

std::string FixFileName(const char* name) {
    std::string fixed = name != nullptr ? name : "";
    for (char& c : fixed) {
        if (c == '\\') {
            c = '/';
        }
    }
    return fixed;
}

std::string GetPathFromFileName(const char* name) {
    const std::string text = name != nullptr ? name : "";
    const size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(0, slash);
}

namespace {

// "MmS", "S" or "Mm" in seconds; fields that cannot be read count as 0.
int ParseMinutesSeconds(const std::string& piece) {
    const std::string text = piece.find('m') == std::string::npos ? "0m" + piece : piece;
    int minutes = 0;
    int seconds = 0;
    if (std::sscanf(text.c_str(), "%dm%d", &minutes, &seconds) < 1) {
        minutes = 0;
    }
    return minutes * 60 + seconds;
}

}  // namespace

bool StringToValueMinMax(const char* text, int& min, int& max) {
    if (text == nullptr || text[0] == '\0') {
        return false;
    }
    const std::vector<std::string> pieces = u_split_string(text, '-');
    if (!pieces.empty()) {
        min = ParseMinutesSeconds(pieces[0]);
        max = pieces.size() > 1 ? ParseMinutesSeconds(pieces[1]) : min;
    }
    return pieces.size() <= 2;
}
