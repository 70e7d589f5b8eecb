#pragma once
#include <string>
#include <string_view>

namespace zuno {

// Composite formatting of the screens' texts: "{0}" and "{1}" take the arguments, every other
// character stays as it is.
std::string FormatText(std::string_view pattern, std::string_view arg0, std::string_view arg1 = {});
std::string FormatText(std::string_view pattern, int arg0);
std::string FormatText(std::string_view pattern, int arg0, int arg1);
// The same into a kept buffer, for texts that change in play.
void FormatTextInto(std::string& out, std::string_view pattern, std::string_view arg0, std::string_view arg1 = {});
void FormatTextInto(std::string& out, std::string_view pattern, int arg0);

// How every screen writes a star count: the count, then sprite 15 of the rich-text sprite sheet
// (the star icon).
inline constexpr std::string_view kStarStockTemplate = "{0} <sprite=15>";
std::string StarStockText(int stars);
void StarStockTextInto(std::string& out, int stars);

}  // namespace zuno
