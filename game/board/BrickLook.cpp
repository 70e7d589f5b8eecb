#include "game/board/BrickLook.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zuno {
namespace {

// Neither black nor white numbers reach kNumberContrast on a face whose luminance lies between
// these; such a face is darkened until white does.
constexpr float kDarkestForBlack = BrickLook::kNumberContrast * 0.05f - 0.05f;   // 0.2
constexpr float kLightestForWhite = 1.05f / BrickLook::kNumberContrast - 0.05f;  // 0.16

Color Readable(const Color& face) {
  const float l = face.RelativeLuminance();
  if (l <= kLightestForWhite || l >= kDarkestForBlack) return face;
  // Luminance falls about as the square of a scale towards black: a few halvings of the step
  // find the largest scale that is dark enough.
  float lo = 0.f, hi = 1.f;
  for (int i = 0; i < 16; ++i) {
    const float mid = 0.5f * (lo + hi);
    const Color c{face.r * mid, face.g * mid, face.b * mid, face.a};
    (c.RelativeLuminance() <= kLightestForWhite ? lo : hi) = mid;
  }
  return Color{face.r * lo, face.g * lo, face.b * lo, face.a};
}

// Colours that stay apart for the common colour-vision deficiencies, in an order whose
// neighbours differ in lightness too; points above 7 take them again by doubling bands.
constexpr std::array<Color, 8> kHighContrast = {{
    {0.94f, 0.89f, 0.26f, 1.f},  // yellow
    {0.00f, 0.45f, 0.70f, 1.f},  // blue
    {0.90f, 0.62f, 0.00f, 1.f},  // orange
    {0.84f, 0.37f, 0.00f, 1.f},  // vermilion
    {0.34f, 0.71f, 0.91f, 1.f},  // sky blue
    {0.00f, 0.62f, 0.45f, 1.f},  // bluish green
    {0.90f, 0.90f, 0.90f, 1.f},  // light grey
    {0.80f, 0.47f, 0.65f, 1.f},  // reddish purple
}};

}  // namespace

float BrickLook::HueInput(int hp) {
  if (hp <= 0 || hp >= 30) return static_cast<float>(hp);
  return 30.f * std::pow(static_cast<float>(hp) / 30.f, 0.7f);
}

float BrickLook::Lift(int hp) {
  if (hp < 1) return 0.f;  // a brick without points is gone
  return std::max(0.f, 0.7f * (1.f - static_cast<float>(hp - 1) / 9.f));
}

Color BrickLook::Face(const Color& pointsColour, int hp) {
  const Color c = Color::Lerp(pointsColour, Color::White(), Lift(hp)).WithAlpha(pointsColour.a);
  return Readable(c);
}

Color BrickLook::HighContrastFace(int hp) {
  size_t band = 0;
  if (hp <= 7)
    band = static_cast<size_t>(std::max(hp, 1) - 1);
  else
    band = 7 + static_cast<size_t>(std::floor(std::log2(static_cast<float>(hp) / 8.f)));
  return Readable(kHighContrast[band % kHighContrast.size()]);
}

Color BrickLook::Number(const Color& face) {
  return face.RelativeLuminance() >= kDarkestForBlack ? Color::Black() : Color::White();
}

}  // namespace zuno
