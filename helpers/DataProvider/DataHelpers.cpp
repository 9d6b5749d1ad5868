// File-name normalisation and the duration-range parser.
#include "helpers/DataProvider/DataHelpers.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "engine/base/Log.h"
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

// "MmS", "S" or "Mm" in seconds, read as the format "%dm%d" reads it; fields that cannot be read count
// as 0. The fields are read with strtoll rather than sscanf, whose overflow is undefined, and a result
// beyond the int range is held at its limit with one log line instead of wrapping.
int ParseMinutesSeconds(const std::string& piece) {
    const std::string text = piece.find('m') == std::string::npos ? "0m" + piece : piece;
    const char* start = text.c_str();
    char* end = nullptr;
    long long minutes = std::strtoll(start, &end, 10);
    long long seconds = 0;
    if (end != start && *end == 'm') {
        const char* secondsStart = end + 1;
        seconds = std::strtoll(secondsStart, &end, 10);
        if (end == secondsStart) {
            seconds = 0;
        }
    }
    constexpr long long kLimit = std::numeric_limits<int>::max();
    // Fields far beyond the int range are cut down first, so that the sum below cannot overflow; they
    // still land beyond the limit.
    constexpr long long kFieldLimit = 1LL << 40;
    minutes = std::clamp(minutes, -kFieldLimit, kFieldLimit);
    seconds = std::clamp(seconds, -kFieldLimit, kFieldLimit);
    const long long total = minutes * 60 + seconds;
    if (total > kLimit || total < -kLimit) {
        eng::engineLog("StringToValueMinMax: '%s' is out of range", piece.c_str());
        return static_cast<int>(std::clamp(total, -kLimit, kLimit));
    }
    return static_cast<int>(total);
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
