/*
 * Hands a label's text and style to the context, which draws it at the model's origin; an empty
 * text draws nothing.
 */
#include "engine/render/TextRenderer.h"

#include "engine/render/RenderContext.h"

namespace zuno {

TextOptions TextRenderer::options() const {
  TextOptions o;
  o.alignment = alignment;
  o.verticalAlignment = verticalAlignment;
  o.richText = richText;
  o.bold = bold;
  o.boxWidth = boxWidth;
  o.spriteAtlas = spriteAtlas;
  return o;
}

void TextRenderer::Draw(RenderContext& context) {
  if (text.empty()) return;
  TextOptions o = options();
  // The member is lent, so successive draws share one size memory.
  o.sizes = &sizes_;
  o.source = &gameObject();
  context.DrawText(text, {0.f, 0.f}, fontSize, color_, o);
}

}  // namespace zuno
