#pragma once
#include <string>
#include <string_view>

namespace zuno {

// Composite formatting of the screens' texts: "{0}" and "{1}" take the arguments, every other
// character stays as it is.
std::string FormatText(std::string_view pattern, std::string_view arg0, std::string_view arg1 = {});
std::string FormatText(std::string_view pattern, int arg0);
std::string FormatText(std::string_view pattern, int arg0, int arg1);

// A star count as every screen writes it: "{0} <sprite=15>".
std::string StarStockText(int stars);

}  // namespace zuno
