#pragma once
#include "engine/Color.h"

namespace zuno {

// How a brick shows its points beyond the colour of its points: the low values, which that
// colour keeps close to one yellow, are lifted towards white in three clear steps (1-3 palest,
// 4-6 lighter, from 7 on the colour itself), so the board's hardest bricks stand out at a glance.
// A hit flashes the brick white for a moment.
struct BrickLook {
  static constexpr float kHitFlashSeconds = 0.1f;

  // The share of white mixed into the colour of `hp` points.
  static float Lift(int hp);
  // The face colour of a brick with `hp` points, from the colour of its points.
  static Color Face(const Color& pointsColour, int hp);
};

}  // namespace zuno
