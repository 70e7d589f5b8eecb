/*
 * Writes floats as text with fmt and reads them back with strtof, reporting through the result
 * types of std::to_chars and std::from_chars. A failed read leaves the caller's value untouched.
 */
#include "engine/platform/FloatText.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace zuno {

std::to_chars_result FloatToChars(char* first, char* last, float value) {
  const auto room = static_cast<size_t>(last - first);
  const auto written = fmt::format_to_n(first, room, "{}", value);
  // The size counts the whole text even when it was cut: 0.25 in a room of 3 needs 4, so it fails.
  if (written.size > room) return {last, std::errc::value_too_large};
  return {written.out, std::errc()};
}

std::from_chars_result FloatFromChars(const char* first, const char* last, float& value) {
  // strtof takes what from_chars refuses (leading blanks, a plus sign, hexadecimal): refuse them too.
  if (first == last || *first == ' ' || *first == '+' || *first == '\t' || *first == '\n')
    return {first, std::errc::invalid_argument};
  // strtof reads up to a terminating zero, which the range need not have.
  const std::string text(first, last);
  if (text.find_first_of("xX") != std::string::npos) return {first, std::errc::invalid_argument};
  char* end = nullptr;
  errno = 0;
  const float v = std::strtof(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  if (errno == ERANGE) return {first + (end - text.c_str()), std::errc::result_out_of_range};
  value = v;
  return {first + (end - text.c_str()), std::errc()};
}

}  // namespace zuno
