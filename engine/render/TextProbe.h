#pragma once
#include <SDL2/SDL_rect.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/Color.h"

struct SDL_Surface;

namespace zuno {

class GameObject;
class RenderContext;

// A glyph as drawn: its box in output pixels and, when it is drawn from the atlas, the texels
// whose coverage (alpha) it spreads over that box.
struct DrawnGlyph {
  SDL_Rect box{0, 0, 0, 0};
  const SDL_Surface* page = nullptr;  // null: a turned run's picture, its coverage unknown
  SDL_Rect texels{0, 0, 0, 0};
};

// One run of text of one style as a context draws it: what it says, who draws it, its colour
// and size, and the output pixels its glyphs cover.
struct DrawnTextRun {
  std::string_view text;
  const GameObject* source = nullptr;  // the label's or text renderer's object, when known
  Color color;                         // as drawn, the fades of its views included
  float emPixels = 0.f;                // its em height in logical pixels
  bool bold = false;
  bool turned = false;                 // drawn from a turned picture: `glyphs` holds its one box
  std::span<const DrawnGlyph> glyphs;  // each glyph, in output pixels
};

// Watches text as it is drawn, for the checks of what a player can read: told of each run
// before its glyphs go into the batch, so that it can read what lies under them
// (RenderDevice::ReadRect). A context without a probe pays nothing for it.
class TextProbe {
 public:
  virtual ~TextProbe() = default;
  virtual void BeforeRun(RenderContext& context, const DrawnTextRun& run) = 0;
};

}  // namespace zuno
