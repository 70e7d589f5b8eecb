#pragma once
#include <glm/vec2.hpp>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace zuno {

// Draws a sprite centred on its object, `size` world units wide and high, tinted by color().
class SpriteRenderer : public Renderer {
 public:
  SpriteRenderer() = default;
  explicit SpriteRenderer(SpritePtr s, glm::vec2 sz = {1.f, 1.f}) : sprite(std::move(s)), size(sz) {}

  SpritePtr sprite;
  glm::vec2 size{1.f, 1.f};
  bool flipX = false;
  bool flipY = false;

  // A white flash of the sprite that fades out over `seconds` of game time (eased: it falls
  // fast, then tails off), `strength` how far towards white it starts. A new flash restarts it;
  // the renderer's colour stays as it is.
  void Flash(float seconds, float strength = 0.8f);
  // How far towards white the flash is now; 0 when none is running.
  float flashAmount() const;

  void Draw(RenderContext& context) override;

 private:
  double flashStart_ = 0.0;
  float flashSeconds_ = 0.f;
  float flashStrength_ = 0.f;
};

// Draws one shape in local units, tinted by color(): the quick way to a line or a dot.
class ShapeRenderer : public Renderer {
 public:
  ShapeRenderer() = default;
  explicit ShapeRenderer(Shape s) : shape(std::move(s)) {}

  Shape shape;

  void Draw(RenderContext& context) override;
};

}  // namespace zuno
