/*
 * Fills the placeholders of text patterns. Every overload ends in the one FormatTextInto that
 * scans the pattern, so numbers become digits first, and inserted text is never itself searched
 * for placeholders.
 */
#include "game/screens/ScreenText.h"

#include <charconv>

namespace zuno {

std::string FormatText(std::string_view pattern, std::string_view arg0, std::string_view arg1) {
  std::string out;
  FormatTextInto(out, pattern, arg0, arg1);
  return out;
}

void FormatTextInto(std::string& out, std::string_view pattern, std::string_view arg0, std::string_view arg1) {
  // None of the views may point into `out`, which is emptied before they are read.
  out.clear();
  out.reserve(pattern.size() + arg0.size() + arg1.size());
  for (size_t i = 0; i < pattern.size(); ++i) {
    // The bound lets "{0}" match at the very end of a pattern, while a cut-off "{0" is copied as
    // it stands.
    if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
        (pattern[i + 1] == '0' || pattern[i + 1] == '1')) {
      out += pattern[i + 1] == '0' ? arg0 : arg1;
      i += 2;
      continue;
    }
    out += pattern[i];
  }
}

void FormatTextInto(std::string& out, std::string_view pattern, int arg0) {
  // Room for the longest 32-bit value, -2147483648, which takes 11 characters.
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, arg0).ptr;
  FormatTextInto(out, pattern, std::string_view(digits, static_cast<size_t>(end - digits)));
}

std::string FormatText(std::string_view pattern, int arg0) { return FormatText(pattern, std::to_string(arg0)); }

std::string FormatText(std::string_view pattern, int arg0, int arg1) {
  return FormatText(pattern, std::to_string(arg0), std::to_string(arg1));
}

std::string StarStockText(int stars) { return FormatText(kStarStockTemplate, stars); }

void StarStockTextInto(std::string& out, int stars) { FormatTextInto(out, kStarStockTemplate, stars); }

}  // namespace zuno
