/*
 * Draws a sprite or a single shape in the object's local coordinates, tinted by the renderer's
 * colour. Flash only records a start time, and Draw works out the fading from the clock.
 */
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
  // Written as a negation so that NaN also counts as no flash.
  if (!(flashSeconds_ > 0.f)) return 0.f;
  const float u = static_cast<float>(Time::time() - flashStart_) / flashSeconds_;
  if (u >= 1.f || u < 0.f) return 0.f;
  const float left = 1.f - u;
  // Strength 0.8 at half time gives 0.8 * 0.5 * 0.5 = 0.2.
  return flashStrength_ * left * left;
}

void SpriteRenderer::Draw(RenderContext& context) {
  if (!sprite) return;
  // The flash tints towards white: every part of the picture brightens in its own shade.
  const float flash = flashAmount();
  const Color tint = flash > 0.f ? Color::Lerp(color_, Color::White(), flash).WithAlpha(color_.a) : color_;
  context.DrawSprite(*sprite, {0.f, 0.f}, size, tint, flipX, flipY);
}

void ShapeRenderer::Draw(RenderContext& context) { context.DrawShape(shape, color_); }

}  // namespace zuno
