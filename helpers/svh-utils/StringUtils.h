// Free string utilities shared by the whole game: printf-style formatting, clock texts, splitting,
// prefix/suffix tests, relation keys and whole-file writes. Stateless; any thread may call them.
#pragma once

#include <string>
#include <vector>

// printf-style formatting. The result is cut at 16383 characters (a 16384-byte buffer with its
// terminating zero); a formatting error yields whatever was written before it, usually "".
std::string u_string_format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats without a length limit and appends the result to `target`; appends nothing when the
// formatting fails.
void u_string_append_format(std::string& target, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// "HH:MM:SS" of `seconds` rounded to the nearest whole second; hours are not wrapped at 24.
// A negative argument logs an assertion line and is formatted anyway.
std::string u_time_HHMMSS(float seconds);

// Appends to `out` the pieces of `text` between `separator`s, as a line reader whose line end is the
// separator reads them: "a..b" gives "a", "", "b"; "a." gives "a"; "." gives ""; "" gives nothing.
// Returns `out`.
std::vector<std::string>& u_split_string_to_vector(const std::string& text, char separator,
                                                   std::vector<std::string>& out);

// The pieces of `text` as u_split_string_to_vector cuts them, in a new vector.
std::vector<std::string> u_split_string(const std::string& text, char separator);

// Whether `s` begins with `prefix` (an empty prefix always matches).
bool u_string_starts_with(const std::string& s, const std::string& prefix);

// Whether `s` ends with `suffix` (an empty suffix always matches).
bool u_string_ends_with(const std::string& s, const std::string& suffix);

// "LK_DIP_REL_" + ("NEG_" | "POS_" | nothing for 0) + the absolute value in decimal; the most
// negative int gives "LK_DIP_REL_NEG_2147483648".
std::string uGetRelationLocalizationKeyByRelationValue(int value);

// Writes `length` bytes of `data` to `path`, creating or truncating the file. A file that cannot be
// opened is skipped silently; a short write logs one line.
void uWriteFile(const std::string& path, const void* data, unsigned int length);
