#pragma once
#include <glm/vec2.hpp>

namespace zuno::app {

// Placed values of the game scene, in world units.
struct Layout {
  static constexpr float kCell = 0.835f;                 // squareOffset
  static constexpr float kBoardHalfWidth = 3.5f * kCell;  // 2.9225: seven columns
  static constexpr float kLaunchY = -3.5f;
  static constexpr float kBallRadius = 0.1f;
  static constexpr float kFloorTop = kLaunchY - kBallRadius;  // a resting ball touches the floor
  static constexpr float kRowRestY = 3.825f;                  // a new row comes to rest here
  static constexpr glm::vec2 kOrigin{-3.f * kCell, kRowRestY + kCell};
  static constexpr float kTopWall = kOrigin.y + 0.5f * kCell;
  static constexpr float kCameraSize = 6.3f;  // half the visible height (6:13 screens)
  static constexpr float kBrickSize = 0.8f;
  static constexpr int kBallLayer = 8;
  static constexpr float kOutsideX = -20.f;
};

}  // namespace zuno::app
