/*
 * Draws an image widget: a plain or rounded rectangle when there is no active sprite, else the
 * sprite itself. Both take their colour from DrawColor, which multiplies own colour, button tint
 * and inherited fade. A partial fill works differently on each path: a plain shape is shrunk to
 * the filled part, while a sprite keeps its full size and is clipped, so the picture is not
 * squeezed.
 */
#include "engine/ui/UIImage.h"

#include <SDL2/SDL_rect.h>

#include <algorithm>
#include <cmath>

namespace zuno {

Color UIGraphic::DrawColor(float alpha) const {
  return {color_.r * stateTint_.r, color_.g * stateTint_.g, color_.b * stateTint_.b, color_.a * stateTint_.a * alpha};
}

void UIImage::SetFillAmount(float amount) { fillAmount = std::clamp(amount, 0.f, 1.f); }

namespace {

// The part of the box a fill leaves visible.
Rect2 FilledPart(const Rect2& box, UIImage::FillMethod method, UIImage::FillOrigin origin, float amount) {
  Rect2 r = box;
  const float t = std::clamp(amount, 0.f, 1.f);
  const glm::vec2 s = box.size();
  // For a box from x 0 to 200 and an amount of 0.25, Start keeps 0 to 50 and End keeps 150 to 200.
  // With None the box comes back whole.
  if (method == UIImage::FillMethod::Horizontal) {
    if (origin == UIImage::FillOrigin::Start)
      r.max.x = box.min.x + s.x * t;
    else
      r.min.x = box.max.x - s.x * t;
  } else if (method == UIImage::FillMethod::Vertical) {
    // y grows downwards: the bottom edge is max.y.
    if (origin == UIImage::FillOrigin::Start)
      r.min.y = box.max.y - s.y * t;
    else
      r.max.y = box.min.y + s.y * t;
  }
  return r;
}

}  // namespace

void UIImage::DrawWidget(RenderContext& context, const UIDrawState& state) {
  const Rect2& box = state.box;
  const Color c = DrawColor(state.alpha);
  if (c.a <= 0.f) return;
  const bool filling = fillMethod != FillMethod::None;
  if (filling && fillAmount <= 0.f) return;
  const Rect2 part = filling ? FilledPart(box, fillMethod, fillOrigin, fillAmount) : box;
  const SpritePtr& s = activeSprite();
  if (!s) {
    const glm::vec2 size = part.size();
    if (size.x <= 0.f || size.y <= 0.f) return;
    const glm::vec2 centre = (part.min + part.max) * 0.5f;
    // The radius is capped at half the shorter side: a bar 20 high with radius 10 that is filled
    // only 6 wide is drawn with radius 3.
    if (cornerRadius > 0.f)
      context.FillRoundedRect(centre, size, std::min(cornerRadius, std::min(size.x, size.y) * 0.5f), c);
    else
      context.FillRect(centre, size, c);
    return;
  }
  glm::vec2 size = box.size();
  if (keepSquare) size = glm::vec2(std::min(size.x, size.y));
  const glm::vec2 centre = (box.min + box.max) * 0.5f;
  if (!filling || fillAmount >= 1.f) {
    context.DrawSprite(*s, centre, size, c);
    return;
  }
  // A partly filled sprite is clipped to the filled part (in screen pixels; boxes stay upright).
  const glm::vec2 a = context.ToPixels(part.min), b = context.ToPixels(part.max);
  const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
  // Rounded outwards so that partly covered edge pixels stay in: 10.4 to 50.2 gives x 10 and width
  // 41.
  SDL_Rect clip{static_cast<int>(std::floor(lo.x)), static_cast<int>(std::floor(lo.y)),
                static_cast<int>(std::ceil(hi.x) - std::floor(lo.x)),
                static_cast<int>(std::ceil(hi.y) - std::floor(lo.y))};
  // The fill may only narrow the inherited clip, or a bar in a scroll view would show outside it.
  if (state.clip) {
    SDL_Rect both{};
    if (!SDL_IntersectRect(&clip, &*state.clip, &both)) return;
    clip = both;
  }
  context.SetClipRect(clip);
  context.DrawSprite(*s, centre, size, c);
  // Puts the inherited clip back, or the widgets drawn next would be cut to this fill.
  context.SetClipRect(state.clip);
}

}  // namespace zuno
