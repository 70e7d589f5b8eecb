#pragma once

namespace zuno {

// Game-wide values.
struct GameConstants {
  static constexpr float BallMovementSpeed = 450.0f;  // launch push, stuck push and spring force
  static constexpr int ContinuePrice = 20;            // stars for a continue
  static constexpr int SkinCount = 20;
  static constexpr int GachaponPrice = 200;
  static constexpr int MaxStars = 3;  // best score of a challenge
};

}  // namespace zuno
