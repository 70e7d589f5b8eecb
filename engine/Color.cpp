/*
 * Turns hex text into float colours, blends them, and converts channels to bytes for drawing.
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
// Clamping first keeps the result within a byte; rounding is to nearest, so 0.5 gives 127.5 and
// then 128.
uint8_t To8(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
}  // namespace

std::optional<Color> Color::FromHex(std::string_view hex) {
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  // Alpha stays 1 when only six digits are given.
  float ch[4] = {1.f, 1.f, 1.f, 1.f};
  for (size_t i = 0; i < hex.size() / 2; ++i) {
    const int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "80" gives 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
    ch[i] = static_cast<float>(hi * 16 + lo) / 255.f;
  }
  return Color{ch[0], ch[1], ch[2], ch[3]};
}

Color Color::Lerp(const Color& a, const Color& b, float t) {
  // Keeps the blend between a and b, never beyond either.
  t = std::clamp(t, 0.f, 1.f);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

uint8_t Color::R8() const { return To8(r); }
uint8_t Color::G8() const { return To8(g); }
uint8_t Color::B8() const { return To8(b); }
uint8_t Color::A8() const { return To8(a); }

}  // namespace zuno
