#include "engine/ui/UILabel.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace zuno {
namespace {

// Layout needs text sizes outside drawing; a renderer-less engine measures with the same fonts.
std::unique_ptr<TextEngine>& MeasurerSlot() {
  static std::unique_ptr<TextEngine> engine;
  return engine;
}

TextEngine& Measurer() {
  auto& slot = MeasurerSlot();
  if (!slot) slot = std::make_unique<TextEngine>(nullptr);
  return *slot;
}

// The text's size in pixels of its base size, and that size; one line of one style is measured
// from its glyphs' advances, without a layout, so that measuring a counter allocates nothing.
struct Measured {
  float width = 0.f, height = 0.f;
  int basePx = 0;
};

Measured Measure(const UILabel& label, float width) {
  Measured m;
  if (label.text.empty()) return m;
  const int basePx = TextEngine::QuantizePx(label.fontSize);
  if (basePx <= 0) return m;
  const float k = label.fontSize / static_cast<float>(basePx);
  const int boxPx = label.wrap && width > 0.f ? static_cast<int>(std::lround(width / k)) : 0;
  if (TextEngine::IsPlain(label.text, label.richText, boxPx)) {
    const glm::vec2 size = Measurer().PlainSize(label.text, basePx, label.bold);
    m.width = size.x;
    m.height = size.y;
  } else {
    const TextLayout& layout = Measurer().Layout(label.text, basePx, label.richText, label.bold, boxPx);
    m.width = layout.width;
    m.height = layout.height;
  }
  m.basePx = basePx;
  return m;
}

}  // namespace

TextOptions UILabel::options(float boxWidth) const {
  TextOptions o;
  o.alignment = alignment;
  o.verticalAlignment = verticalAlignment;
  o.richText = richText;
  o.bold = bold;
  o.boxWidth = wrap ? boxWidth : 0.f;
  o.spriteAtlas = spriteAtlas;
  return o;
}

void UILabel::SetText(std::string_view t) {
  if (text == t) return;
  text.assign(t);
  if (!(fitMaxSize > 0.f)) return;
  if (const auto* box = GetComponent<RectTransform>()) FitWidth(box->size().x);
}

void UILabel::FitWidth(float width) {
  if (!(fitMaxSize > 0.f) || (text == fittedText_ && width == fittedWidth_)) return;
  fittedText_.assign(text);
  fittedWidth_ = width;
  fontSize = fitMaxSize;
  const float w = PreferredWidth();
  if (!(w > width)) return;
  // A text's width grows with its size: one measure at the full size gives the fit. It is
  // taken down to a step of 5 %, so that a label meets only a few sizes in a session and each
  // is rasterised once, and 2 % under, for the hinting of smaller sizes.
  constexpr float kSteps = 20.f;
  const float fit = std::floor(width / w * 0.98f * kSteps) / kSteps;
  fontSize = fitMaxSize * std::max(fitMinScale, fit);
}

float UILabel::PreferredHeight(float width) const {
  const Measured m = Measure(*this, width);
  if (m.basePx <= 0) return 0.f;
  return m.height * fontSize / static_cast<float>(m.basePx);
}

glm::vec2 UILabel::PreferredSize(float width) const {
  const Measured m = Measure(*this, width);
  if (m.basePx <= 0) return {0.f, 0.f};
  return glm::vec2(m.width, m.height) * (fontSize / static_cast<float>(m.basePx));
}

float UILabel::PreferredWidth() const {
  const Measured m = Measure(*this, 0.f);
  if (m.basePx <= 0) return 0.f;
  return m.width * fontSize / static_cast<float>(m.basePx);
}

void UILabel::DrawWidget(RenderContext& context, const UIDrawState& state) {
  if (text.empty()) return;
  const Color c = DrawColor(state.alpha);
  if (c.a <= 0.f) return;
  const Rect2& box = state.box;
  const float width = box.size().x;
  glm::vec2 anchor{(box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f};
  const bool boxed = wrap && width > 0.f;
  if (!boxed) {
    if (alignment == TextAlignment::Left) anchor.x = box.min.x;
    if (alignment == TextAlignment::Right) anchor.x = box.max.x;
  }
  if (verticalAlignment == VerticalAlignment::Top) anchor.y = box.min.y;
  if (verticalAlignment == VerticalAlignment::Bottom) anchor.y = box.max.y;
  TextOptions o = options(boxed ? width : 0.f);
  o.sizes = &sizes_;
  o.source = &gameObject();
  context.DrawText(text, anchor, fontSize, c, o);
}

void UILabel::EndFrame() {
  if (auto& slot = MeasurerSlot()) slot->EndFrame();
}

}  // namespace zuno
