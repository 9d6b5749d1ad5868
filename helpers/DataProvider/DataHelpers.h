// Small text helpers of the data provider: file-name normalisation and duration ranges.
#pragma once

#include <string>

// `name` with every backslash replaced by '/'. Null gives "".
std::string FixFileName(const char* name);

// The text before the last '/'; the whole text when it has none. Null gives "".
std::string GetPathFromFileName(const char* name);

// Parses a duration in seconds ("30", "1m30", "2m") or a range of two ("1m30-2m") into `min` and `max`
// (a single duration sets both). Returns false for null or empty text and for more than two pieces
// (min and max then hold the first two).
bool StringToValueMinMax(const char* text, int& min, int& max);
