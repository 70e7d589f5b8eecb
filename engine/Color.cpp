/*
 * Parses, mixes and measures colours held as float channels. Luminance, and with it the contrast
 * of two colours, is worked out from the rounded 8-bit channels, so it describes what is drawn and
 * not the exact floats.
 */
#include "engine/Color.h"

#include <algorithm>
#include <cmath>

namespace zuno {
namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
uint8_t To8(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
}  // namespace

std::optional<Color> Color::FromHex(std::string_view hex) {
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  // Alpha starts at 1, so six digits, which fill only three channels, give an opaque colour.
  float ch[4] = {1.f, 1.f, 1.f, 1.f};
  for (size_t i = 0; i < hex.size() / 2; ++i) {
    const int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    ch[i] = static_cast<float>(hi * 16 + lo) / 255.f;
  }
  return Color{ch[0], ch[1], ch[2], ch[3]};
}

Color Color::Lerp(const Color& a, const Color& b, float t) {
  t = std::clamp(t, 0.f, 1.f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

uint8_t Color::R8() const { return To8(r); }
uint8_t Color::G8() const { return To8(g); }
uint8_t Color::B8() const { return To8(b); }
uint8_t Color::A8() const { return To8(a); }

float Color::RelativeLuminance() const {
  auto channel = [](uint8_t v) {
    const float c = static_cast<float>(v) / 255.f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * channel(R8()) + 0.7152f * channel(G8()) + 0.0722f * channel(B8());
}

Color Color::Over(const Color& below) const {
  const float t = std::clamp(a, 0.f, 1.f);
  // With alpha 0.25, a red of 1 over a red of 0 gives 0.25.
  return {below.r + (r - below.r) * t, below.g + (g - below.g) * t, below.b + (b - below.b) * t, 1.f};
}

float ContrastRatio(float luminanceA, float luminanceB) {
  const float hi = std::max(luminanceA, luminanceB), lo = std::min(luminanceA, luminanceB);
  // The 0.05 keeps the divisor above zero for black: white on black is 1.05 / 0.05 = 21.
  return (hi + 0.05f) / (lo + 0.05f);
}

float ContrastRatio(const Color& a, const Color& b) {
  return ContrastRatio(a.RelativeLuminance(), b.RelativeLuminance());
}

}  // namespace zuno
