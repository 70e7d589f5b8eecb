/*
 * Scrolls a content box inside a viewport. The offset is not stored: scrollOffset derives it from
 * the content's position, and SetScrollOffset, which drags, coasting and normalised positions all
 * go through, clamps it and writes the position back. Drag also builds up a velocity, which
 * LateUpdate spends once EndDrag has cleared the drag flag.
 */
#include "engine/ui/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIInput.h"

namespace zuno {
namespace {

RectTransform* Viewport(const UIScrollView& s) { return s.GetComponent<RectTransform>(); }

// Top-left corners in the viewport's local space.
glm::vec2 ViewportTopLeft(const UIScrollView& s) {
  const RectTransform* v = Viewport(s);
  return v ? v->rect().min : -RectTransform::BoxPivot(&s.gameObject()) * RectTransform::BoxSize(&s.gameObject());
}

glm::vec2 ViewportSize(const UIScrollView& s) {
  const RectTransform* v = Viewport(s);
  return v ? v->size() : RectTransform::BoxSize(&s.gameObject());
}

}  // namespace

// UIInput keeps plain pointers to scroll views between frames, so a dying one has to be taken out.
UIScrollView::~UIScrollView() { UIInput::Forget(this); }

// A drag cut short by disabling would otherwise leave the flag set, and LateUpdate would no longer
// coast.
void UIScrollView::OnDisable() {
  dragging_ = false;
  velocity = {0.f, 0.f};
}

// The content's size comes from the layout when it fits its content (a long text, a list).
glm::vec2 UIScrollView::scrollRange() const {
  if (!content) return {0.f, 0.f};
  UICanvas::EnsureLaidOutAbove(gameObject());
  // A content 900 high in a viewport 300 high can scroll 600; one that is smaller than the
  // viewport gives 0, not a negative range.
  return glm::max(content->size() - ViewportSize(*this), glm::vec2(0.f));
}

glm::vec2 UIScrollView::scrollOffset() const {
  if (!content) return {0.f, 0.f};
  UICanvas::EnsureLaidOutAbove(gameObject());
  const glm::vec2 contentTopLeft = glm::vec2(content->transform().localPosition()) - content->pivot * content->size();
  return ViewportTopLeft(*this) - contentTopLeft;
}

void UIScrollView::SetScrollOffset(glm::vec2 offset) {
  if (!content) return;
  const glm::vec2 now = scrollOffset();
  const glm::vec2 range = scrollRange();
  // An axis that does not scroll keeps its present offset, whatever the caller passes.
  glm::vec2 want = now;
  if (horizontal) want.x = std::clamp(offset.x, 0.f, range.x);
  if (vertical) want.y = std::clamp(offset.y, 0.f, range.y);
  if (want == now) return;
  // The inverse of scrollOffset: the content's top left goes `want` before the viewport's, then
  // the pivot's share is added back.
  content->SetLocalPositionXY(ViewportTopLeft(*this) - want + content->pivot * content->size());
}

float UIScrollView::verticalNormalizedPosition() const {
  const float range = scrollRange().y;
  // Guards the division as well. With a range of 600, an offset of 150 reads 1 - 150 / 600 = 0.75.
  if (range <= 0.f) return 1.f;
  return std::clamp(1.f - scrollOffset().y / range, 0.f, 1.f);
}

float UIScrollView::horizontalNormalizedPosition() const {
  const float range = scrollRange().x;
  if (range <= 0.f) return 0.f;
  return std::clamp(scrollOffset().x / range, 0.f, 1.f);
}

void UIScrollView::SetVerticalNormalizedPosition(float value) {
  const glm::vec2 o = scrollOffset();
  SetScrollOffset({o.x, (1.f - std::clamp(value, 0.f, 1.f)) * scrollRange().y});
}

void UIScrollView::SetHorizontalNormalizedPosition(float value) {
  const glm::vec2 o = scrollOffset();
  SetScrollOffset({std::clamp(value, 0.f, 1.f) * scrollRange().x, o.y});
}

void UIScrollView::LateUpdate() {
  if (!content) return;
  const glm::vec2 before = scrollOffset();
  glm::vec2 offset = before;
  if (!dragging_) {
    const float dt = Time::unscaledDeltaTime();
    if (!horizontal) velocity.x = 0.f;
    if (!vertical) velocity.y = 0.f;
    // +y moves the content up (the offset grows), +x moves it right (the offset shrinks).
    offset += glm::vec2(-velocity.x, velocity.y) * dt;
    const glm::vec2 range = scrollRange();
    // Tested after the step, so a velocity that has just led away from an end is kept.
    if (horizontal && (offset.x <= 0.f || offset.x >= range.x)) velocity.x = 0.f;
    if (vertical && (offset.y <= 0.f || offset.y >= range.y)) velocity.y = 0.f;
    if (inertia) {
      // The power makes the slowing independent of the frame rate: at 0.135, two half seconds keep
      // about 0.367 each, which is 0.135 together. The decay never reaches zero by itself, hence
      // the cut below 1 pixel a second.
      velocity *= std::pow(decelerationRate, dt);
      if (std::abs(velocity.x) < 1.f) velocity.x = 0.f;
      if (std::abs(velocity.y) < 1.f) velocity.y = 0.f;
    } else {
      // Without inertia a velocity moves the content for a single frame.
      velocity = {0.f, 0.f};
    }
  }
  // Clamps too when the content or the viewport changed size.
  SetScrollOffset(offset);
}

void UIScrollView::BeginDrag() {
  dragging_ = true;
  velocity = {0.f, 0.f};
}

void UIScrollView::Drag(glm::vec2 canvasDelta, float dt) {
  if (!content) return;
  const glm::vec2 o = scrollOffset();
  SetScrollOffset(o - canvasDelta);
  if (dt > 0.f) {
    // Smoothed, as a finger's last few frames decide the fling.
    const glm::vec2 v{horizontal ? canvasDelta.x / dt : 0.f, vertical ? -canvasDelta.y / dt : 0.f};
    // At 60 frames a second each new sample counts for a sixth; from a frame of 0.1 s on it
    // replaces the old velocity outright.
    velocity = velocity + (v - velocity) * std::min(1.f, dt * 10.f);
  }
}

void UIScrollView::EndDrag() { dragging_ = false; }

}  // namespace zuno
