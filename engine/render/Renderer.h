#pragma once
#include "engine/Color.h"
#include "engine/GameObject.h"

namespace zuno {

class RenderContext;

// Anything drawn: carries a colour (tinted, faded and tweened by game code) and a sort order.
// Renderers draw in increasing sortingOrder; equal orders keep creation order.
class Renderer : public Component {
 public:
  const Color& color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  void SetAlpha(float a) { color_.a = a; }
  int sortingOrder = 0;
  // Draws in world units through the context's camera; called only while active and enabled.
  virtual void Draw(RenderContext& context) = 0;

 protected:
  Color color_ = Color::White();
};

}  // namespace zuno
