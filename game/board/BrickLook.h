#pragma once
#include "engine/Color.h"

namespace zuno {

// How a brick shows its points. The standard palette keeps the colour of the points' hue
// progression (yellow, orange, red, magenta, blue) but spreads the low values, which it keeps
// close to one yellow: their hue moves faster and each of 1 to 9 is lifted a step less towards
// white, so neighbours differ at a glance. The high-contrast palette, for players who tell
// colours apart poorly, gives the low values colours that differ in lightness as well as in hue
// (a set chosen to stay apart under the common colour-vision deficiencies). The number is black
// or white, whichever stands out more; a face where neither would reach 5:1 is darkened, hue
// kept, until white does. A hit flashes the brick white for a moment.
struct BrickLook {
  static constexpr float kHitFlashSeconds = 0.1f;
  // The least contrast of a brick's number on its face (WCAG 2.1 asks 4.5:1; the margin keeps
  // the face's shading and the number's edges above it).
  static constexpr float kNumberContrast = 5.f;

  // The points' value at which the standard palette reads the colour of the points: the low
  // values move faster along it, 30 and above are read as they are.
  static float HueInput(int hp);
  // The share of white mixed into the colour of `hp` points in the standard palette.
  static float Lift(int hp);
  // The face of a brick with `hp` points in the standard palette, from the colour of its points
  // read at HueInput(hp).
  static Color Face(const Color& pointsColour, int hp);
  // The face of a brick with `hp` points in the high-contrast palette.
  static Color HighContrastFace(int hp);
  // The colour of the number on a face.
  static Color Number(const Color& face);
};

}  // namespace zuno
