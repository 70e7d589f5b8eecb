#pragma once
#include <cstdint>
#include <glm/vec2.hpp>

#include "engine/GameObject.h"

namespace zuno {

class RectTransform;

// What a widget asks of the layout group it sits in. Negative values ask nothing.
class UILayoutElement : public Component {
 public:
  float minWidth = -1.f, minHeight = -1.f;
  float preferredWidth = -1.f, preferredHeight = -1.f;
  bool ignoreLayout = false;
};

struct UIPadding {
  float left = 0.f, top = 0.f, right = 0.f, bottom = 0.f;
};

// Lines up the active child widgets of its object one after another, top to bottom or left to
// right, with `spacing` between them inside `padding`. Children keep their own size along the
// line (their sizeDelta, a UILayoutElement, a fitted label's text height); across it they keep
// theirs and align, or stretch to the inner width with `expandChildren`. With `fitToContent`
// the group's own box grows or shrinks along the line to hold them all (scroll view content).
// The group owns its children's anchors and positions.
class UILayoutGroup : public Component {
 public:
  enum class Axis : uint8_t { Vertical, Horizontal };
  enum class Align : uint8_t { Start, Center, End };

  UILayoutGroup() = default;
  explicit UILayoutGroup(Axis a, float space = 0.f) : axis(a), spacing(space) {}

  Axis axis = Axis::Vertical;
  float spacing = 0.f;
  UIPadding padding;
  Align childAlignment = Align::Start;  // across the line
  Align lineAlignment = Align::Start;   // of the whole line when it is shorter than the box
  bool expandChildren = false;
  bool fitToContent = false;

  // Places the children in this object's box (the layout pass calls it before their turn);
  // true when a child's size or place changed.
  bool Arrange(RectTransform& self);
  // The length along the line the children need, padding included.
  float ContentLength(RectTransform& self);

  // A widget's size as a layout sees it, at the given width.
  static glm::vec2 PreferredSize(RectTransform& widget);
};

}  // namespace zuno
