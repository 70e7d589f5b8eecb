#pragma once
#include <charconv>

namespace zuno {

// A float as the shortest text that reads back as the same number, and back, free of the locale.
// The standard library's own conversions where it has them; the browser build's library lacks
// the floating-point ones.
std::to_chars_result FloatToChars(char* first, char* last, float value);
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);

}  // namespace zuno
