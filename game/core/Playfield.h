#pragma once
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace zuno {

// Where things are on the board, in world units, and in which order they are drawn. Every
// placed line of the playfield is declared here once; the scene, the board and the balls read it.
struct Playfield {
  static constexpr int kColumns = 7;
  static constexpr float kCell = 0.835f;                                // one square, and one row of slide
  static constexpr float kHalfWidth = 0.5f * kColumns * kCell;          // 2.9225
  static constexpr float kRowRestY = 3.825f;                            // a new row comes to rest here
  static constexpr glm::vec2 kOrigin{-3.f * kCell, kRowRestY + kCell};  // centre of the first cell
  static constexpr float kTopWall = kOrigin.y + 0.5f * kCell;

  static constexpr float kBallRadius = 0.1f;
  static constexpr float kLaunchY = -3.5f;  // balls gather and leave here
  static constexpr glm::vec3 kLaunchPoint{0.f, kLaunchY, 0.f};
  static constexpr float kFloorTop = kLaunchY - kBallRadius;  // a resting ball touches the floor
  static constexpr float kInPlayY = -3.2f;                    // a ball counts once it has risen above this
  static constexpr float kBottomY = -3.0f;                    // a brick below it ends the run
  static constexpr float kContinueY = 0.904f;                 // a continue removes the bricks below it
  // The landing reported for a ball taken off the board without touching the floor.
  static constexpr glm::vec3 kRemovedBallLanding{0.f, -3.53f, 0.f};
  static constexpr float kOutsideX = -20.f;  // parked balls wait off screen
  static constexpr glm::vec3 kParkedPoint{kOutsideX, kLaunchY, 0.f};

  // The most squares on the board at once: the rows from the new-row line down to the bottom
  // line, and the row sliding in.
  static constexpr int kBoardRows = static_cast<int>((kRowRestY - kBottomY) / kCell) + 2;
  static constexpr int kMostSquares = kColumns * kBoardRows;
};

// Sprite and text drawing orders of the world, back to front.
struct DrawOrder {
  static constexpr int kBackground = -100;
  static constexpr int kDangerGlow = kBackground + 1;
  static constexpr int kLines = -50;
  static constexpr int kMascot = kLines + 1;  // in the band under the floor
  static constexpr int kBrick = 10;
  static constexpr int kLabel = 11;
  static constexpr int kPickup = 12;
  static constexpr int kPickupLabel = kPickup + 1;
  static constexpr int kBurst = 20;  // over bricks and their labels, under the balls
  static constexpr int kBeam = 30;
  static constexpr int kBallTrail = 39;
  static constexpr int kBall = 40;
  static constexpr int kBallLabel = 41;
  static constexpr int kConfetti = 59;
  static constexpr int kMessage = 60;
};

}  // namespace zuno
