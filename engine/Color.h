#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace zuno {

// Linear RGBA in [0, 1] (values outside are kept and clamped only when drawn).
struct Color {
  float r = 1.f, g = 1.f, b = 1.f, a = 1.f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  constexpr bool operator==(const Color&) const = default;

  // "#RRGGBB" or "#RRGGBBAA" (the leading '#' optional); nothing for anything else.
  static std::optional<Color> FromHex(std::string_view hex);
  static constexpr Color White() { return {1.f, 1.f, 1.f, 1.f}; }
  static constexpr Color Black() { return {0.f, 0.f, 0.f, 1.f}; }
  static constexpr Color Clear() { return {0.f, 0.f, 0.f, 0.f}; }
  static Color Lerp(const Color& a, const Color& b, float t);
  // 8-bit channels after clamping, for drawing.
  uint8_t R8() const;
  uint8_t G8() const;
  uint8_t B8() const;
  uint8_t A8() const;
};

}  // namespace zuno
