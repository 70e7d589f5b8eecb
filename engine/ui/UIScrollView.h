#pragma once
#include <glm/vec2.hpp>

#include "engine/GameObject.h"

namespace zuno {

class RectTransform;

// A viewport (its own box, which clips what is drawn and pressed inside it) over a larger
// `content`, a direct child. The content moves by drags, by inertia after a drag, by `velocity`
// and by code; it never leaves its range: its top-left edge stays between the viewport's and
// the place where its bottom-right edge meets the viewport's.
//
// Positions are normalised like a scroll bar: vertical 1 at the top, 0 at the bottom;
// horizontal 0 at the left, 1 at the right. A content that fits reads 1 (vertical) / 0.
class UIScrollView : public Component {
 public:
  ~UIScrollView() override;

  RectTransform* content = nullptr;
  bool horizontal = false;
  bool vertical = true;
  bool inertia = true;
  float decelerationRate = 0.135f;  // of the velocity left after one second
  // Canvas pixels a second: positive y moves the content up (towards its end), positive x
  // moves it right (towards its start). Cleared on an axis when the content hits its end.
  glm::vec2 velocity{0.f, 0.f};

  // How far the content has been scrolled from its top-left, and the largest such distance.
  glm::vec2 scrollOffset() const;
  glm::vec2 scrollRange() const;
  void SetScrollOffset(glm::vec2 offset);  // clamped, on the scrolling axes only

  float verticalNormalizedPosition() const;
  float horizontalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float value);  // clamped to 0..1
  void SetHorizontalNormalizedPosition(float value);
  glm::vec2 normalizedPosition() const { return {horizontalNormalizedPosition(), verticalNormalizedPosition()}; }
  void SetNormalizedPosition(glm::vec2 value) {
    SetHorizontalNormalizedPosition(value.x);
    SetVerticalNormalizedPosition(value.y);
  }
  void StopMovement() { velocity = {0.f, 0.f}; }
  bool isDragging() const { return dragging_; }

  // Unscaled time: the velocity moves the content, inertia slows it, ends are clamped.
  void LateUpdate() override;

  // Pointer drags (UIInput), in canvas pixels.
  void BeginDrag();
  void Drag(glm::vec2 canvasDelta, float dt);
  void EndDrag();

 private:
  void OnDisable() override;
  bool dragging_ = false;
};

}  // namespace zuno
