#pragma once
#include <SDL2/SDL_rect.h>

#include <optional>

#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"

namespace zuno {

// What a canvas hands a graphic to draw: the widget's box in its local pixels (origin at its
// pivot, y down; the context's model maps them to the screen), the fade inherited from its
// views and groups, and the clipping in force (scroll views), in logical screen pixels.
struct UIDrawState {
  Rect2 box;
  float alpha = 1.f;
  std::optional<SDL_Rect> clip;
};

// Something a canvas draws inside its widget's box: an image or a label. It is a Renderer so
// colour and fade tweens work on it, but the render system leaves it to its canvas, which draws
// widgets in hierarchy order with the fades, slides and clipping of their views.
class UIGraphic : public Renderer {
 public:
  UIGraphic() { space = RenderSpace::Screen; }

  // Takes pointer presses (and so blocks what lies beneath it, the world included).
  bool raycastTarget = false;

  void Draw(RenderContext& /*context*/) override {}
  virtual void DrawWidget(RenderContext& context, const UIDrawState& state) = 0;

  // The colour drawn: own colour, times the look of a button that targets it, times `alpha`.
  Color DrawColor(float alpha) const;
  // Set by the button whose target graphic this is.
  void SetStateTint(const Color& tint) { stateTint_ = tint; }
  const Color& stateTint() const { return stateTint_; }

 private:
  Color stateTint_ = Color::White();
};

}  // namespace zuno
