#pragma once
#include <cstdint>

namespace zuno {

// The languages of the game; the value is what the preference store keeps.
enum class LANGUAGES : int32_t { EN = 0, ES = 1, DE = 2, FR = 3 };

inline constexpr int32_t Max_Languages = 4;

inline constexpr bool IsConfiguredLanguage(int32_t lang) { return lang >= 0 && lang < Max_Languages; }

}  // namespace zuno
