#pragma once
#include <string>
#include <string_view>

#include "engine/render/Text.h"
#include "engine/ui/UIGraphic.h"

namespace zuno {

class SpriteAtlas;

// Text inside its widget's box, with the renderer's rich-text tags (<size=N%>, <color=#..>,
// <b>, <sprite=N>). Sizes are canvas pixels. With `wrap` lines break at the box's width and
// align inside it; the block sits at the top, middle or bottom of the box. Text that does not
// fit overflows the box rather than being cut.
class UILabel : public UIGraphic {
 public:
  UILabel() = default;
  explicit UILabel(std::string t, float size = 32.f) : text(std::move(t)), fontSize(size) {}

  std::string text;
  float fontSize = 32.f;  // em height
  TextAlignment alignment = TextAlignment::Center;
  VerticalAlignment verticalAlignment = VerticalAlignment::Middle;
  bool richText = true;
  bool bold = false;
  bool wrap = true;
  // The layout sets the box's height to the text's (long texts in scroll views).
  bool fitHeight = false;
  const SpriteAtlas* spriteAtlas = nullptr;  // nullptr: SpriteAtlas::main()

  // A one-line caption that shrinks to stay inside its box's width: from `fitMaxSize` (0: it
  // does not) down to `fitMinScale` of it. It fits when its text is set and when a layout pass
  // finds its box.
  float fitMaxSize = 0.f;
  float fitMinScale = 0.6f;

  // Assigned in place: a text that changes in play reuses the label's buffer. A shrinking
  // caption fits at once, shown or not, so that the texts a view will show are measured before
  // it shows them.
  void SetText(std::string_view t);
  // Fits a shrinking caption's size to `width`; nothing to do unless the text or the width
  // changed since the last fit.
  void FitWidth(float width);
  const std::string& GetText() const { return text; }

  TextOptions options(float boxWidth) const;
  // Height of the laid-out text at this width (without a renderer: measured with the fonts).
  float PreferredHeight(float width) const;
  float PreferredWidth() const;
  // Width and height of the laid-out block at this box width (wrapping when the label wraps):
  // a word longer than the box makes it wider than the box.
  glm::vec2 PreferredSize(float width) const;

  void DrawWidget(RenderContext& context, const UIDrawState& state) override;

  // Ages the measuring cache; the UI calls it once a frame.
  static void EndFrame();

 private:
  TextSizeMemory sizes_;  // a popping panel's captions are drawn from their resting size
  std::string fittedText_;
  float fittedWidth_ = -1.f;
};

}  // namespace zuno
