#pragma once
#include <array>

#include "engine/Color.h"
#include "engine/render/Sprite.h"

namespace zuno::app {

// The game's pictures, drawn from shapes at start-up. Sprites live in unit space and are sized by
// their renderers; white parts take the renderer's colour.
struct GameArt {
  SpritePtr brickSquare;
  std::array<SpritePtr, 5> bricks;  // by brick type: square, NW, NE, SE, SW
  SpritePtr bonusBall;
  SpritePtr star;
  std::array<SpritePtr, 6> abilities;  // by ability type
  SpritePtr beam;
  SpritePtr ball;
  SpritePtr ballBounce;
  SpritePtr aimDot;
  SpritePtr plain;       // a white unit square
  SpritePtr disc;        // a white unit circle
  SpritePtr dangerGlow;  // brightest at the bottom edge
  SpritePtr triesIcon;   // rich-text sprite 14
  SpritePtr starIcon;    // rich-text sprite 15

  static const GameArt& Get();
};

// Background and accent colours shared by the scenes.
namespace palette {
inline constexpr Color Background{0.075f, 0.086f, 0.16f, 1.f};
inline constexpr Color Wall{0.16f, 0.18f, 0.30f, 1.f};
inline constexpr Color LaunchLine{0.35f, 0.40f, 0.62f, 1.f};
inline constexpr Color Danger{1.f, 0.18f, 0.22f, 1.f};
inline constexpr Color Bonus{0.43f, 0.9f, 1.f, 1.f};
inline constexpr Color Gold{1.f, 0.85f, 0.2f, 1.f};
}  // namespace palette

}  // namespace zuno::app
