#pragma once
#include <filesystem>
#include <glm/vec2.hpp>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/render/Sprite.h"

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

// Marks the root of a logo: its letters are a picture of the name, not text to read, so the
// contrast check leaves them alone.
class Logotype : public Component {};

// The title: "ZUNO" in the display face with an outline, a drop shadow and a slight tilt, over a
// "BRICKS" ribbon, with the brick-and-ball mark. Its captions are cached textures like any
// label's; the outline and the shadow reuse the face's texture, tinted. Returns the logo's root,
// placed at `anchor` of `parent` and `offset` from it (520 x 300 canvas pixels, times `scale`).
GameObject& BuildLogo(GameObject& parent, glm::vec2 anchor, glm::vec2 offset, float scale = 1.f);

// Colours of the screens. Built in, each may be replaced by the packaged data's colours.json
// ({"Green": "#1E8449", ...}), read when a scene is built: the look can be tuned, and a check
// of contrast tried on other colours, without a new build.
namespace uipalette {
struct Colours {
  Color Panel{0.14f, 0.16f, 0.30f, 1.f};
  Color PanelEdge{0.30f, 0.34f, 0.58f, 1.f};
  Color Row{0.19f, 0.22f, 0.39f, 1.f};
  Color Shadow{0.f, 0.f, 0.f, 0.35f};
  Color Veil{0.02f, 0.03f, 0.08f, 0.72f};
  Color Text{1.f, 1.f, 1.f, 1.f};
  Color Muted{0.68f, 0.72f, 0.92f, 1.f};
  Color Dark{0.12f, 0.09f, 0.05f, 1.f};
  Color Gold{1.f, 0.80f, 0.16f, 1.f};
  Color GoldLip{0.80f, 0.50f, 0.05f, 1.f};
  Color Green{0.11f, 0.49f, 0.27f, 1.f};
  Color GreenLip{0.05f, 0.31f, 0.16f, 1.f};
  Color Blue{0.23f, 0.38f, 0.81f, 1.f};
  Color BlueLip{0.12f, 0.22f, 0.53f, 1.f};
  Color Purple{0.50f, 0.28f, 0.82f, 1.f};
  Color PurpleLip{0.31f, 0.15f, 0.56f, 1.f};
  Color Red{0.74f, 0.23f, 0.26f, 1.f};
  Color RedLip{0.50f, 0.11f, 0.15f, 1.f};
  Color RedText{0.96f, 0.42f, 0.44f, 1.f};  // red words on the dark panels
  Color Slate{0.26f, 0.30f, 0.50f, 1.f};
  Color SlateLip{0.15f, 0.17f, 0.31f, 1.f};
  Color Night{0.10f, 0.12f, 0.23f, 1.f};
};
Colours& Mutable();
// Sets the colours named in the file over the built-in ones (a missing file keeps them all; a
// broken one, or a bad value, is logged and left out). Returns how many it set.
int Load(const std::filesystem::path& file);
// Back to the built-in colours.
void Reset();
// The built-in colours with those of the packaged data's colours.json over them: what a scene
// builds its screens with.
void UsePackaged();
inline const Color& Panel = Mutable().Panel;
inline const Color& PanelEdge = Mutable().PanelEdge;
inline const Color& Row = Mutable().Row;
inline const Color& Shadow = Mutable().Shadow;
inline const Color& Veil = Mutable().Veil;
inline const Color& Text = Mutable().Text;
inline const Color& Muted = Mutable().Muted;
inline const Color& Dark = Mutable().Dark;
inline const Color& Gold = Mutable().Gold;
inline const Color& GoldLip = Mutable().GoldLip;
inline const Color& Green = Mutable().Green;
inline const Color& GreenLip = Mutable().GreenLip;
inline const Color& Blue = Mutable().Blue;
inline const Color& BlueLip = Mutable().BlueLip;
inline const Color& Purple = Mutable().Purple;
inline const Color& PurpleLip = Mutable().PurpleLip;
inline const Color& Red = Mutable().Red;
inline const Color& RedLip = Mutable().RedLip;
inline const Color& RedText = Mutable().RedText;
inline const Color& Slate = Mutable().Slate;
inline const Color& SlateLip = Mutable().SlateLip;
inline const Color& Night = Mutable().Night;
}  // namespace uipalette

}  // namespace zuno::app
