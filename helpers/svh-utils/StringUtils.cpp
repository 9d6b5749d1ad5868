// Free string utilities: formatting, clock texts, splitting, relation keys, file writes.
#include "helpers/svh-utils/StringUtils.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/base/Log.h"
#include "helpers/svh-utils/ClockParts.h"

namespace {
// Room for 16384 written bytes (terminating zero included) and one spare zero byte.
constexpr size_t kFormatBufferSize = 16385;
constexpr size_t kFormatWriteLimit = 16384;
}  // namespace

std::string u_string_format(const char* format, ...) {
    if (!ENG_CHECK(format != nullptr)) return {};
    // The buffer takes about 16 KB of the caller's stack on each call. Its zero fill makes the
    // return below well defined even when vsnprintf fails before writing anything.
    char buffer[kFormatBufferSize] = {};
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, kFormatWriteLimit, format, args);
    va_end(args);
    // The string is built up to the first zero byte, so a zero character printed by the format
    // ends the result there.
    return buffer;
}

void u_string_append_format(std::string& target, const char* format, ...) {
    if (!ENG_CHECK(format != nullptr)) return;
    va_list args;
    va_start(args, format);
    va_list measure;
    // A va_list cannot be read twice, so the measuring pass uses a copy and leaves `args` for the
    // writing pass.
    va_copy(measure, args);
    // With no buffer and size 0, vsnprintf just returns the length the text needs, without the
    // terminating zero, or a negative number on error.
    const int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (length > 0) {
        // The text is built apart from `target`, which changes only once formatting is done, so an
        // argument may point into `target` itself.
        std::string piece(static_cast<size_t>(length), '\0');
        // The string's own terminator slot takes the zero that vsnprintf writes.
        if (vsnprintf(piece.data(), piece.size() + 1, format, args) == length) target += piece;
    }
    va_end(args);
}

ClockParts u_clock_parts(float seconds) {
    // Halves round upwards. The sum is made in double because a large float has no bits left for
    // the added 0.5. Example: 3725.4 becomes 3725, which splits into 1 hour, 2 minutes and 5
    // seconds.
    double rounded = std::floor(static_cast<double>(seconds) + 0.5);
    // NaN needs its own test, since it fails both range comparisons below and converting it to int
    // is undefined.
    if (std::isnan(rounded)) {
        ENG_ASSERT_LOG();
        rounded = 0.0;
    } else if (rounded > static_cast<double>(INT_MAX) || rounded < static_cast<double>(INT_MIN)) {
        ENG_ASSERT_LOG();
        // The value is clamped before the cast because converting a double outside the range of
        // int is undefined too.
        rounded = rounded > 0 ? INT_MAX : INT_MIN;
    }
    ClockParts parts;
    int t = static_cast<int>(rounded);
    // A negative total enters neither this branch nor the next, so its whole value, sign included,
    // ends up in `seconds`.
    if (t >= 3600) {
        parts.hours = t / 3600;
        t -= parts.hours * 3600;
    }
    if (t >= 60) {
        parts.minutes = t / 60;
        t -= parts.minutes * 60;
    }
    parts.seconds = t;
    return parts;
}

std::string u_time_HHMMSS(float seconds) {
    if (seconds < 0) ENG_ASSERT_LOG();
    const ClockParts parts = u_clock_parts(seconds);
    return u_string_format("%02d:%02d:%02d", parts.hours, parts.minutes, parts.seconds);
}

std::vector<std::string>& u_split_string_to_vector(const std::string& text, char separator,
                                                   std::vector<std::string>& out) {
    size_t start = 0;
    // After a separator at the very end, `start` equals the size and the loop stops, so no empty
    // last piece is added. Pieces already in `out` are kept.
    while (start < text.size()) {
        const size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::vector<std::string> u_split_string(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    u_split_string_to_vector(text, separator, pieces);
    return pieces;
}

bool u_string_starts_with(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool u_string_ends_with(const std::string& s, const std::string& suffix) {
    // The size test must come first: with a longer suffix the unsigned subtraction would wrap
    // round and compare would throw.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string uGetRelationLocalizationKeyByRelationValue(int value) {
    // The magnitude is taken in unsigned arithmetic so that INT_MIN has one too.
    const unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    const char* sign = value < 0 ? "NEG_" : value > 0 ? "POS_" : "";
    // The magnitude is printed as unsigned to match its type: -3 gives "LK_DIP_REL_NEG_3" and 0
    // gives "LK_DIP_REL_0".
    return u_string_format("LK_DIP_REL_%s%u", sign, magnitude);
}

void uWriteFile(const std::string& path, const void* data, unsigned int length) {
    // Null data is accepted with length 0, which leaves an empty file at the path.
    if (!ENG_CHECK(data != nullptr || length == 0)) return;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    const size_t written = length > 0 ? std::fwrite(data, 1, length, file) : 0;
    // The file is closed whether or not the write succeeded. The result counts because fclose
    // writes out buffered bytes, so a full disk may show up only here.
    const int closeResult = std::fclose(file);
    if (written != length || closeResult != 0)
        eng::engineLog("uWriteFile: wrote %zu of %u bytes to %s: %s", written, length, path.c_str(),
                       std::strerror(errno));
}
