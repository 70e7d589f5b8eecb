/*
 * Sizes and places a group's children along one line. PreferredSize works out what a child asks
 * for, and Arrange turns those sizes into positions. A child that is itself a fitted group is
 * measured through ContentLength, which calls PreferredSize on its own children, so measuring goes
 * down the tree while placing stays at one level. The axis helpers let the same arithmetic serve
 * columns and rows.
 */
#include "engine/ui/UILayout.h"

#include <algorithm>
#include <vector>

#include "engine/ui/RectTransform.h"
#include "engine/ui/UILabel.h"

namespace zuno {
namespace {

// Writes `rt` even for a child that ignores the layout, so use it only after a true result.
bool InLayout(const GameObject& child, RectTransform*& rt) {
  if (!child.activeSelf() || child.destroyed()) return false;
  rt = child.GetComponent<RectTransform>();
  if (!rt) return false;
  const auto* element = child.GetComponent<UILayoutElement>();
  return !(element && element->ignoreLayout);
}

// The group decides where its children go: they hang from its top left corner.
void PinToTopLeft(RectTransform& rt) {
  if (rt.anchorMin == glm::vec2(0.f) && rt.anchorMax == glm::vec2(0.f)) return;
  // Read before the anchors move: once both anchors share a point, sizeDelta is the whole size,
  // and storing the old size there keeps the box unchanged.
  const glm::vec2 s = rt.size();
  rt.anchorMin = rt.anchorMax = {0.f, 0.f};
  rt.sizeDelta = s;
}

float Along(glm::vec2 v, UILayoutGroup::Axis axis) { return axis == UILayoutGroup::Axis::Vertical ? v.y : v.x; }
float Across(glm::vec2 v, UILayoutGroup::Axis axis) { return axis == UILayoutGroup::Axis::Vertical ? v.x : v.y; }
glm::vec2 Make(float along, float across, UILayoutGroup::Axis axis) {
  return axis == UILayoutGroup::Axis::Vertical ? glm::vec2(across, along) : glm::vec2(along, across);
}
float Fraction(UILayoutGroup::Align a) {
  return a == UILayoutGroup::Align::Start ? 0.f : a == UILayoutGroup::Align::Center ? 0.5f : 1.f;
}

}  // namespace

// The order matters: a preferred width goes in before the label is measured, as the text's height
// depends on it, and the minimums come last so that they hold against measured sizes too.
glm::vec2 UILayoutGroup::PreferredSize(RectTransform& widget) {
  glm::vec2 s = widget.size();
  const GameObject& o = widget.gameObject();
  const auto* element = o.GetComponent<UILayoutElement>();
  if (element) {
    if (element->preferredWidth >= 0.f) s.x = element->preferredWidth;
    if (element->preferredHeight >= 0.f) s.y = element->preferredHeight;
  }
  if (const auto* label = o.GetComponent<UILabel>(); label && label->fitHeight) s.y = label->PreferredHeight(s.x);
  if (auto* group = o.GetComponent<UILayoutGroup>(); group && group->fitToContent) {
    const float length = group->ContentLength(widget);
    if (group->axis == Axis::Vertical)
      s.y = length;
    else
      s.x = length;
  }
  if (element) {
    if (element->minWidth >= 0.f) s.x = std::max(s.x, element->minWidth);
    if (element->minHeight >= 0.f) s.y = std::max(s.y, element->minHeight);
  }
  return s;
}

// With padding of 10 at top and bottom, spacing 5 and children 40 and 60 high, a column needs 20 +
// 100 + 5 = 125. Without children it needs its padding alone.
float UILayoutGroup::ContentLength(RectTransform& self) {
  const glm::vec2 inner = self.size() - glm::vec2(padding.left + padding.right, padding.top + padding.bottom);
  float length = axis == Axis::Vertical ? padding.top + padding.bottom : padding.left + padding.right;
  int count = 0;
  for (Transform* t : self.transform().children()) {
    RectTransform* rt = nullptr;
    if (!InLayout(t->gameObject(), rt)) continue;
    glm::vec2 s = PreferredSize(*rt);
    if (expandChildren && axis == Axis::Vertical && s.x != inner.x) {
      // A stretched label wraps at the inner width: its height follows from that.
      if (const auto* label = rt->GetComponent<UILabel>(); label && label->fitHeight)
        s.y = label->PreferredHeight(inner.x);
    }
    length += Along(s, axis);
    ++count;
  }
  if (count > 1) length += spacing * static_cast<float>(count - 1);
  return length;
}

bool UILayoutGroup::Arrange(RectTransform& self) {
  const glm::vec2 box = self.size();
  const glm::vec2 start{padding.left, padding.top};
  const glm::vec2 inner = box - glm::vec2(padding.left + padding.right, padding.top + padding.bottom);
  struct Item {
    RectTransform* rt;
    glm::vec2 size;
  };
  // Kept with its capacity: the layout runs every frame. Arrange does not nest (measuring a
  // child's content never arranges it), so one buffer serves every group.
  static std::vector<Item> items;
  items.clear();
  for (Transform* t : self.transform().children()) {
    RectTransform* rt = nullptr;
    if (!InLayout(t->gameObject(), rt)) continue;
    PinToTopLeft(*rt);
    glm::vec2 s = PreferredSize(*rt);
    if (expandChildren) {
      // Stretching replaces the size across the line, so a fitted label in a column is measured
      // again at its final width.
      s = Make(Along(s, axis), Across(inner, axis), axis);
      if (axis == Axis::Vertical)
        if (const auto* label = rt->GetComponent<UILabel>(); label && label->fitHeight)
          s.y = label->PreferredHeight(s.x);
    }
    items.push_back({rt, s});
  }
  float total = 0.f;
  for (const Item& it : items) total += Along(it.size, axis);
  if (items.size() > 1) total += spacing * static_cast<float>(items.size() - 1);
  // An inner height of 280 with a line of 105 leaves 175; centred, after a padding of 10, the
  // first child starts at 97.5. A line longer than the box leaves nothing and starts at the
  // padding.
  float cursor = Along(start, axis) + std::max(0.f, Along(inner, axis) - total) * Fraction(lineAlignment);
  const glm::vec2 boxTopLeft = self.rect().min;
  bool changed = false;
  for (const Item& it : items) {
    // Not held at zero: a centred child 200 wide in an inner width of 180 sticks out by 10 on both
    // sides.
    const float across = Across(start, axis) + (Across(inner, axis) - Across(it.size, axis)) * Fraction(childAlignment);
    const glm::vec2 topLeft = Make(cursor, across, axis);
    const uint64_t version = it.rt->transform().version();
    if (it.rt->sizeDelta != it.size) changed = true;
    it.rt->sizeDelta = it.size;
    // The position set is the pivot's, so the pivot's share of the size is added to the corner.
    it.rt->SetLocalPositionXY(boxTopLeft + topLeft + it.rt->pivot * it.size);
    if (it.rt->transform().version() != version) changed = true;
    cursor += Along(it.size, axis) + spacing;
  }
  return changed;
}

}  // namespace zuno
