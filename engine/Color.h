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

  // The relative luminance of the colour as drawn (its 8-bit sRGB channels, alpha ignored),
  // 0 for black to 1 for white, as the WCAG 2.1 contrast rules define it.
  float RelativeLuminance() const;
  // This colour with its alpha laid over an opaque `below`, as the renderer blends it.
  Color Over(const Color& below) const;
};

// The WCAG 2.1 contrast ratio of two luminances or two opaque colours: 1 (none) to 21.
float ContrastRatio(float luminanceA, float luminanceB);
float ContrastRatio(const Color& a, const Color& b);

}  // namespace zuno
