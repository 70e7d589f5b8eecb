#pragma once
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

#include "engine/GameObject.h"
#include "engine/render/RenderContext.h"

namespace zuno {

// The layout box of a widget, in canvas pixels (origin at the canvas's top left, y down).
// Anchors are fractions of the parent's box ((0, 0) its top left, (1, 1) its bottom right);
// equal anchors pin a point, unequal ones stretch with the parent. The widget's own origin is
// its pivot, so scale and rotation of its Transform turn about the pivot.
//
// The Transform's local position is kept in step with the layout: after a layout pass it holds
// the pivot in the parent's local space, so Transform world positions under a canvas at the
// origin are canvas pixels and tweens may move widgets like any object. A move of the
// Transform made outside the layout is taken as a new anchored position. Place widgets with
// SetAnchoredPosition (or Place / Stretch); a Transform left at (0, 0) before the first layout
// pass counts as not placed.
class RectTransform : public Component {
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  // Size beyond what the anchors span: the plain size for pinned anchors, a margin for stretched.
  glm::vec2 sizeDelta{100.f, 100.f};
  // Draw order among siblings (ties keep child order); later draws on top and is hit first.
  int sortOrder = 0;

  // The pivot's offset from the anchor reference point (the anchors' box, at the pivot's fraction).
  glm::vec2 anchoredPosition() const;
  void SetAnchoredPosition(glm::vec2 position);

  // Pinned to one anchor point with a fixed size.
  RectTransform& Place(glm::vec2 anchor, glm::vec2 position, glm::vec2 size, glm::vec2 pivotAt = {0.5f, 0.5f});
  // Stretched over the parent, inset by the given margins.
  RectTransform& Stretch(float left = 0.f, float top = 0.f, float right = 0.f, float bottom = 0.f);

  // Current size, and the box about the pivot in local pixels.
  glm::vec2 size() const;
  Rect2 rect() const;
  // The pivot's position in the parent's local space; keeps the anchors.
  void SetLocalPositionXY(glm::vec2 position);

  // From its canvas's layout as of this frame (laid out first if it was not yet): local pixels
  // to canvas pixels, and the box in canvas pixels (the bounds, if rotated).
  const glm::mat3& canvasMatrix() const;
  Rect2 canvasRect() const;
  glm::vec2 canvasPosition() const;  // the pivot

  // Layout internals: `reference` is the anchor reference point in the parent's local space.
  void Sync(glm::vec2 reference);
  void SetCanvasMatrix(const glm::mat3& m) { canvasMatrix_ = m; }
  glm::vec2 AnchorReference() const;

  // The box a child sees: size and pivot of an object as a layout parent (a canvas, a widget,
  // or a plain object, which passes its parent's box on).
  static glm::vec2 BoxSize(const GameObject* object);
  static glm::vec2 BoxPivot(const GameObject* object);

 private:
  friend class UICanvas;  // compares the layout state from one pass to the next
  void Adopt() const;
  mutable glm::vec2 anchored_{0.f, 0.f};
  mutable glm::vec2 lastReference_{0.f, 0.f};
  mutable uint64_t syncedVersion_ = 0;
  mutable bool synced_ = false;
  glm::mat3 canvasMatrix_{1.f};
};

// A 2D affine matrix of a transform's local position, rotation about z and scale.
glm::mat3 LocalMatrix2D(const Transform& transform, glm::vec2 extraOffset = {0.f, 0.f}, float extraScale = 1.f);
glm::vec2 Apply2D(const glm::mat3& m, glm::vec2 p);

}  // namespace zuno
