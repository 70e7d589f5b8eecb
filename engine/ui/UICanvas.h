#pragma once
#include <cstdint>
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <utility>
#include <vector>

#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"

namespace zuno {

class RectTransform;
class UIButton;
class UIGraphic;
class UIGroup;
class UILabel;
class UILayoutGroup;
class UIPopup;
class UIScrollView;
class UIView;

// The components of a widget that the layout reads, looked up once and kept from one pass to
// the next while the object (its serial) and its component count stay the same.
struct UIWidgetParts {
  uint64_t serial = 0;
  size_t componentCount = 0;
  RectTransform* rect = nullptr;
  UIView* view = nullptr;
  UIPopup* popup = nullptr;
  UIGroup* group = nullptr;
  UIButton* button = nullptr;
  UIScrollView* scroll = nullptr;
  UILayoutGroup* layout = nullptr;
  UILabel* label = nullptr;
  int graphicsBegin = 0, graphicsEnd = 0;  // its UIGraphics in the canvas's list, in component order
};

// One widget as the last layout pass saw it.
struct UINode {
  GameObject* object = nullptr;
  glm::mat3 matrix{1.f};  // local pixels (origin at the pivot) to canvas pixels
  glm::mat3 inverse{1.f};
  Rect2 box;   // local box about the pivot
  Rect2 clip;  // canvas pixels, when clipped
  bool clipped = false;
  float alpha = 1.f;
  bool input = true;    // inside views and groups that take input
  bool target = false;  // takes presses: a button, a scroll view, a raycast target
  UIButton* button = nullptr;
  UIScrollView* scroll = nullptr;
  UIPopup* modal = nullptr;  // a modal popup's root: takes every press that reaches it
  int parent = -1;
  int end = 0;  // one past its last descendant
  UIWidgetParts parts;
  bool Contains(glm::vec2 canvasPoint) const;
};

// The root of a UI: a fixed portrait reference canvas (540 x 1170 by default) scaled onto the
// logical screen (Screen::width() x height(), as Input reports the pointer). Widgets are the
// objects below the canvas's object; the canvas lays them out, draws them after the world in
// hierarchy order (children over parents, siblings by RectTransform::sortOrder then child order)
// and hit-tests them in the reverse order. Canvases draw among screen-space renderers by
// sortingOrder. Canvas pixels are the canvas object's local space: keep it at the origin, so
// Transform world positions of widgets are canvas pixels.
class UICanvas : public Renderer {
 public:
  UICanvas();
  ~UICanvas() override;

  glm::vec2 referenceResolution{540.f, 1170.f};
  // 0 keeps the reference width across the screen, 1 the height; between, a blend of the two.
  float matchWidthOrHeight = 0.5f;

  // Size of the canvas in canvas pixels, and canvas pixels to logical screen pixels.
  glm::vec2 size() const;
  float scaleFactor() const;
  glm::vec2 ScreenToCanvas(glm::vec2 screen) const;
  glm::vec2 CanvasToScreen(glm::vec2 canvas) const;

  // Lays every widget out (it also happens before input is read and before drawing).
  void UpdateLayout();
  const std::vector<UINode>& nodes() const { return nodes_; }

  void Draw(RenderContext& context) override;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void LateUpdate() override;

 private:
  struct Parent {
    glm::mat3 matrix{1.f};
    glm::vec2 size{0.f, 0.f};
    glm::vec2 pivot{0.f, 0.f};
    Rect2 clip;
    bool clipped = false;
    float alpha = 1.f;
    bool input = true;
    bool groupsInteractable = true;  // no UIGroup above switches presses off
    int index = -1;
  };
  void Visit(GameObject& object, const Parent& parent);
  void VisitChildren(GameObject& object, const Parent& parent);
  UIWidgetParts PartsOf(GameObject& object);

  // Both kept with their capacity, so a layout pass allocates nothing once the tree has been seen.
  std::vector<UINode> nodes_, previousNodes_;
  std::vector<UIGraphic*> graphics_, previousGraphics_;
  std::vector<std::pair<int, GameObject*>>
      order_;  // sorted children with their sort orders, a stack shared by the nested visits
  glm::vec2 canvasSize_{0.f, 0.f};
};

}  // namespace zuno
