#pragma once
#include "game/core/Playfield.h"

namespace zuno::app {

// Placed values of the game scene, in world units: the playfield lines and more that only the
// scene places.
struct Layout : Playfield {
  static constexpr float kBoardHalfWidth = kHalfWidth;
  static constexpr float kCameraSize = 6.3f;  // half the visible height (6:13 screens)
  // The view shows at least this much either side of the centre: the board and a narrow margin,
  // so no brick touches the screen's edge (the screens of the fitting table are a little
  // narrower than the board).
  static constexpr float kViewHalfWidth = kHalfWidth + 0.1f;
  static constexpr float kBrickSize = 0.8f;
  static constexpr int kBallLayer = 8;
  // The mascot stands at the launch point's x between the floor line (its hats stay below it,
  // so the resting balls and the aim are clear) and the HUD's volley buttons.
  static constexpr float kMascotFeetY = -4.85f;
  static constexpr float kMascotScale = 0.8f;
};

}  // namespace zuno::app
