/*
 * Turns anchors, pivot and size into a position on the Transform, and takes moves made directly on
 * the Transform back into the anchored position. Sizes and reference points are worked out on
 * demand by walking up the parents, while the canvas matrix is stored. An outside move is noticed
 * by a Transform version that differs from the last one seen, so code here that writes the
 * position must record the version afterwards.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UICanvas.h"

namespace zuno {

glm::vec2 Apply2D(const glm::mat3& m, glm::vec2 p) {
  const glm::vec3 r = m * glm::vec3(p, 1.f);
  return {r.x, r.y};
}

glm::mat3 LocalMatrix2D(const Transform& transform, glm::vec2 extraOffset, float extraScale) {
  const glm::vec3& p = transform.localPosition();
  const glm::vec3& s = transform.localScale();
  // Widgets turn about z only: the quaternion gives the cosine and sine without trigonometry.
  const glm::quat& q = transform.localRotation();
  float c = 1.f, sn = 0.f;
  // Here w and z stand for the cosine and sine of half the angle, and the double-angle formulas
  // give the full turn: w = z = 0.707 yields c = 0 and sn = 1, a quarter turn. Dividing by n
  // allows for a quaternion that is not of unit length.
  if (q.x == 0.f && q.y == 0.f) {
    const float n = q.w * q.w + q.z * q.z;
    if (n > 0.f) {
      c = (q.w * q.w - q.z * q.z) / n;
      sn = 2.f * q.w * q.z / n;
    }
  } else {
    const float radians = glm::radians(transform.localEulerZ());
    c = std::cos(radians);
    sn = std::sin(radians);
  }
  const float sx = s.x * extraScale, sy = s.y * extraScale;
  glm::mat3 m(1.f);
  m[0][0] = c * sx;
  m[0][1] = sn * sx;
  m[1][0] = -sn * sy;
  m[1][1] = c * sy;
  m[2][0] = p.x + extraOffset.x;
  m[2][1] = p.y + extraOffset.y;
  return m;
}

glm::vec2 RectTransform::BoxSize(const GameObject* object) {
  for (const GameObject* o = object; o; o = o->parent()) {
    if (const auto* rt = o->GetComponent<RectTransform>()) return rt->size();
    if (const auto* canvas = o->GetComponent<UICanvas>()) return canvas->size();
  }
  return {0.f, 0.f};
}

glm::vec2 RectTransform::BoxPivot(const GameObject* object) {
  for (const GameObject* o = object; o; o = o->parent()) {
    if (const auto* rt = o->GetComponent<RectTransform>()) return rt->pivot;
    if (o->GetComponent<UICanvas>()) return {0.f, 0.f};
  }
  return {0.f, 0.f};
}

glm::vec2 RectTransform::size() const {
  const glm::vec2 parent = BoxSize(gameObject().parent());
  // A parent 800 wide with anchors at 0.25 and 0.75 and a sizeDelta of 20 gives 800 * 0.5 + 20 =
  // 420.
  return parent * (anchorMax - anchorMin) + sizeDelta;
}

Rect2 RectTransform::rect() const {
  const glm::vec2 s = size();
  return {-pivot * s, (glm::vec2(1.f) - pivot) * s};
}

glm::vec2 RectTransform::AnchorReference() const {
  const GameObject* parent = gameObject().parent();
  const glm::vec2 ps = BoxSize(parent);
  const glm::vec2 pp = BoxPivot(parent);
  const glm::vec2 anchorAt = anchorMin + (anchorMax - anchorMin) * pivot;
  // Measured from the parent's pivot: a parent 800 wide with pivot 0.5 and both anchors at 1 gives
  // -400 + 800 = 400, its right edge.
  return -pp * ps + ps * anchorAt;
}

void RectTransform::Adopt() const {
  const Transform& t = transform();
  if (synced_) {
    if (t.version() != syncedVersion_) {
      // Subtracts the reference the old position was written against: with 400, a Transform moved
      // to 380 means an anchored x of -20. A newer reference would count a parent's resize as a
      // move.
      anchored_ = glm::vec2(t.localPosition()) - lastReference_;
      syncedVersion_ = t.version();
    }
    return;
  }
  // Not laid out yet: a Transform placed by hand wins over an untouched anchored position.
  const glm::vec2 local(t.localPosition());
  if (local != glm::vec2(0.f)) {
    lastReference_ = AnchorReference();
    anchored_ = local - lastReference_;
    syncedVersion_ = t.version();
    synced_ = true;
  }
}

glm::vec2 RectTransform::anchoredPosition() const {
  Adopt();
  return anchored_;
}

void RectTransform::Sync(glm::vec2 reference) {
  // Must come before lastReference_ is replaced, because reading an outside move needs the old
  // one.
  Adopt();
  lastReference_ = reference;
  Transform& t = transform();
  const glm::vec2 want = reference + anchored_;
  const glm::vec3& now = t.localPosition();
  if (now.x != want.x || now.y != want.y) t.SetLocalPosition({want.x, want.y, now.z});
  syncedVersion_ = t.version();
  synced_ = true;
}

// Does not call Adopt, so a pending outside move gives way to `position`. The reference depends on
// the anchors and pivot, so set those before the call.
void RectTransform::SetAnchoredPosition(glm::vec2 position) {
  anchored_ = position;
  Transform& t = transform();
  const glm::vec3& now = t.localPosition();
  lastReference_ = AnchorReference();
  const glm::vec2 want = lastReference_ + position;
  if (now.x != want.x || now.y != want.y) t.SetLocalPosition({want.x, want.y, now.z});
  syncedVersion_ = t.version();
  synced_ = true;
}

void RectTransform::SetLocalPositionXY(glm::vec2 position) { SetAnchoredPosition(position - AnchorReference()); }

RectTransform& RectTransform::Place(glm::vec2 anchor, glm::vec2 position, glm::vec2 sz, glm::vec2 pivotAt) {
  anchorMin = anchorMax = anchor;
  pivot = pivotAt;
  sizeDelta = sz;
  SetAnchoredPosition(position);
  return *this;
}

RectTransform& RectTransform::Stretch(float left, float top, float right, float bottom) {
  anchorMin = {0.f, 0.f};
  anchorMax = {1.f, 1.f};
  // With a parent 100 wide, left 10, right 30 and pivot 0.5, the width is 100 - 40 = 60 and the
  // offset 5 - 15 = -10, which puts the pivot at 40 and the box from 10 to 70.
  sizeDelta = {-(left + right), -(top + bottom)};
  // The pivot sits at its fraction of the inset box.
  SetAnchoredPosition({left * (1.f - pivot.x) - right * pivot.x, top * (1.f - pivot.y) - bottom * pivot.y});
  return *this;
}

const glm::mat3& RectTransform::canvasMatrix() const {
  // The canvas above lays out only when something reads it.
  UICanvas::EnsureLaidOutAbove(gameObject());
  return canvasMatrix_;
}

Rect2 RectTransform::canvasRect() const {
  const glm::mat3& m = canvasMatrix();
  const Rect2 r = rect();
  // Rotation can make any corner the extreme one, so all four are mapped: a 100 by 100 box turned
  // 45 degrees has bounds about 141 wide.
  const glm::vec2 corners[4] = {Apply2D(m, r.min), Apply2D(m, {r.max.x, r.min.y}), Apply2D(m, r.max),
                                Apply2D(m, {r.min.x, r.max.y})};
  Rect2 out{corners[0], corners[0]};
  for (const glm::vec2& c : corners) {
    out.min = glm::min(out.min, c);
    out.max = glm::max(out.max, c);
  }
  return out;
}

glm::vec2 RectTransform::canvasPosition() const { return Apply2D(canvasMatrix(), {0.f, 0.f}); }

}  // namespace zuno
