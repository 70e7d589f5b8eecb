#include "engine/render/SpriteRenderer.h"

#include "engine/Time.h"
#include "engine/render/RenderContext.h"

namespace zuno {

void SpriteRenderer::Flash(float seconds, float strength) {
  flashStart_ = Time::time();
  flashSeconds_ = seconds > 0.f ? seconds : 0.f;
  flashStrength_ = strength;
}

float SpriteRenderer::flashAmount() const {
  if (!(flashSeconds_ > 0.f)) return 0.f;
  const float u = static_cast<float>(Time::time() - flashStart_) / flashSeconds_;
  if (u >= 1.f || u < 0.f) return 0.f;
  const float left = 1.f - u;
  return flashStrength_ * left * left;
}

void SpriteRenderer::Draw(RenderContext& context) {
  if (!sprite) return;
  context.DrawSprite(*sprite, {0.f, 0.f}, size, color_, flipX, flipY);
  // The flash is the same picture in white on top, so it follows the sprite's outline.
  const float flash = flashAmount();
  if (flash > 0.f) context.DrawSprite(*sprite, {0.f, 0.f}, size, Color::White().WithAlpha(flash * color_.a), flipX, flipY);
}

void ShapeRenderer::Draw(RenderContext& context) { context.DrawShape(shape, color_); }

}  // namespace zuno
