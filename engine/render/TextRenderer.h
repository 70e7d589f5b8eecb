#pragma once
#include <string>

#include "engine/render/Renderer.h"
#include "engine/render/Text.h"

namespace zuno {

class SpriteAtlas;
struct Rect2;

// A text label on its object's position. Rich-text tags (<size=N%>, <color=#RRGGBB>, <b>,
// <sprite=N>) are read unless richText is off. Sizes are world units (or pixels in screen space).
class TextRenderer : public Renderer {
 public:
  TextRenderer() = default;
  explicit TextRenderer(std::string t, float size = 0.5f) : text(std::move(t)), fontSize(size) {}

  std::string text;
  float fontSize = 0.5f;  // em height
  TextAlignment alignment = TextAlignment::Center;
  VerticalAlignment verticalAlignment = VerticalAlignment::Middle;
  bool richText = true;
  bool bold = false;
  float boxWidth = 0.f;                      // wrap width; 0: lines break only at '\n'
  const SpriteAtlas* spriteAtlas = nullptr;  // nullptr: SpriteAtlas::main()

  // Assigned in place: a text no longer than the longest before it takes no new memory.
  void SetText(std::string_view t) { text.assign(t); }
  TextOptions options() const;
  void Draw(RenderContext& context) override;

 private:
  TextSizeMemory sizes_;
};

}  // namespace zuno
