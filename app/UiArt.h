#pragma once
#include <glm/vec2.hpp>

#include "engine/Color.h"
#include "engine/render/Sprite.h"

namespace zuno {
class GameObject;
}

namespace zuno::app {

// The pictures of the screens: icons and flags drawn from shapes at start-up, white where they
// take the image's colour.
struct UiArt {
  SpritePtr pause, play, fastForward, recall, gear, info, soundOn, soundOff, home, back, video, crown, power;
  SpritePtr flagEN, flagES, flagDE, flagFR;
  SpritePtr backdrop;  // the menus' full-screen gradient
  SpritePtr logoMark;  // a ball bouncing off a brick: the title's mark and the program's icon
  SpritePtr iconTile;  // the rounded, lit square the icon sits on

  static const UiArt& Get();
};

// The title: "ZUNO" in the display face with an outline, a drop shadow and a slight tilt, over a
// "BRICKS" ribbon, with the brick-and-ball mark. Its captions are cached textures like any
// label's; the outline and the shadow reuse the face's texture, tinted. Returns the logo's root,
// placed at `anchor` of `parent` and `offset` from it (520 x 300 canvas pixels, times `scale`).
GameObject& BuildLogo(GameObject& parent, glm::vec2 anchor, glm::vec2 offset, float scale = 1.f);

// Colours of the screens.
namespace uipalette {
inline constexpr Color Panel{0.14f, 0.16f, 0.30f, 1.f};
inline constexpr Color PanelEdge{0.30f, 0.34f, 0.58f, 1.f};
inline constexpr Color Row{0.19f, 0.22f, 0.39f, 1.f};
inline constexpr Color Shadow{0.f, 0.f, 0.f, 0.35f};
inline constexpr Color Veil{0.02f, 0.03f, 0.08f, 0.72f};
inline constexpr Color Text{1.f, 1.f, 1.f, 1.f};
inline constexpr Color Muted{0.68f, 0.72f, 0.92f, 1.f};
inline constexpr Color Dark{0.12f, 0.09f, 0.05f, 1.f};
inline constexpr Color Gold{1.f, 0.80f, 0.16f, 1.f};
inline constexpr Color GoldLip{0.80f, 0.50f, 0.05f, 1.f};
inline constexpr Color Green{0.22f, 0.80f, 0.45f, 1.f};
inline constexpr Color GreenLip{0.10f, 0.52f, 0.28f, 1.f};
inline constexpr Color Blue{0.27f, 0.45f, 0.95f, 1.f};
inline constexpr Color BlueLip{0.14f, 0.26f, 0.62f, 1.f};
inline constexpr Color Purple{0.58f, 0.33f, 0.95f, 1.f};
inline constexpr Color PurpleLip{0.36f, 0.17f, 0.64f, 1.f};
inline constexpr Color Red{0.94f, 0.30f, 0.33f, 1.f};
inline constexpr Color RedLip{0.64f, 0.14f, 0.19f, 1.f};
inline constexpr Color Slate{0.26f, 0.30f, 0.50f, 1.f};
inline constexpr Color SlateLip{0.15f, 0.17f, 0.31f, 1.f};
inline constexpr Color Night{0.10f, 0.12f, 0.23f, 1.f};
}  // namespace uipalette

}  // namespace zuno::app
