#include "engine/render/SpriteRenderer.h"

#include "engine/render/RenderContext.h"

namespace zuno {

void SpriteRenderer::Draw(RenderContext& context) {
  if (sprite) context.DrawSprite(*sprite, {0.f, 0.f}, size, color_, flipX, flipY);
}

void ShapeRenderer::Draw(RenderContext& context) { context.DrawShape(shape, color_); }

}  // namespace zuno
