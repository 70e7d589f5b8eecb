#include "game/presentation/BrickLook.h"

namespace zuno {

float BrickLook::Lift(int hp) {
  if (hp < 1) return 0.f;  // a brick without points is gone
  if (hp <= 3) return 0.55f;
  if (hp <= 6) return 0.28f;
  return 0.f;
}

Color BrickLook::Face(const Color& pointsColour, int hp) {
  const float k = Lift(hp);
  const Color c = Color::Lerp(pointsColour, Color::White(), k);
  return c.WithAlpha(pointsColour.a);
}

}  // namespace zuno
