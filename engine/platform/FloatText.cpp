/*
 * Converts floats to text and back by handing both directions to the standard library's charconv
 * functions, results unchanged.
 */
#include "engine/platform/FloatText.h"

namespace zuno {

std::to_chars_result FloatToChars(char* first, char* last, float value) { return std::to_chars(first, last, value); }

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
  return std::from_chars(first, last, value);
}

}  // namespace zuno
