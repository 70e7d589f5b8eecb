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
class UILayoutElement;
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
  UILayoutElement* element = nullptr;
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
  bool groupsInteractable = true;  // no group on it or above it switches presses off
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

  // Lays every widget out now. A pass runs only when something it reads changed since the last
  // one: the screen size, a widget's place in the tree, its activity, its components, its
  // Transform, its box (anchors, pivot, size, sort order), a view's animation, a group's fade or
  // switch, a button's switch, a graphic's switches, a fitted label's text or a layout's
  // settings. Nothing needs to mark itself changed. A pass that moves things itself (a fitted
  // box, a layout group's children) is followed by another, so the layout it leaves stands.
  // Shrinking captions (UILabel::fitMaxSize) are fitted to their boxes here.
  void UpdateLayout();
  // The layout as of this frame: laid out unless it already was in this frame. Whatever reads
  // the layout calls it first (hit tests, the focus ring, a tutorial pointing at a widget);
  // drawing lays out anew. A frame that neither draws nor hit-tests nor reads a widget's place
  // lays nothing out.
  void EnsureLaidOut() {
    if (laidOutFrame_ != CurrentFrame()) UpdateLayout();
  }
  // Lays out, as EnsureLaidOut, the canvas that `object` is a widget of (if any).
  static void EnsureLaidOutAbove(const GameObject& object);
  // As the last layout left them (EnsureLaidOut first for this frame's).
  const std::vector<UINode>& nodes() const { return nodes_; }
  // Full passes run so far (a skipped one does not count).
  long layoutPasses() const { return passes_; }
  // Off: every UpdateLayout is a full pass, as a reference to compare the skipping with
  // (ZUNO_LAYOUT_SKIPPING=0 in the environment starts it off).
  static void SetLayoutSkipping(bool on);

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
  // What a pass read of one widget (after the pass: its own writes included), and the
  // widget's children as the pass found them.
  struct Inputs {
    uint64_t transformVersion = 0;
    glm::vec2 anchorMin{0.f}, anchorMax{0.f}, pivot{0.f}, sizeDelta{0.f}, anchored{0.f}, reference{0.f};
    int sortOrder = 0;
    bool synced = false;
    float viewAlpha = 1.f, viewScale = 1.f;
    glm::vec2 viewSlide{0.f};
    bool viewInput = true, modal = false;
    float groupAlpha = 1.f;
    bool groupEnabled = false, groupInteractable = true;
    bool scrollEnabled = false, raycast = false;
    float pressScale = 1.f;        // a held button's shrink
    bool buttonOn = true;          // a button's own switch (its look and fade follow it)
    uint32_t graphicsEnabled = 0;  // a bit per graphic
    bool fitLabel = false, labelWrap = false, labelRich = false, labelBold = false;
    float labelSize = 0.f;
    size_t labelText = 0;  // hash of a fitted label's text
    size_t labelLength = 0;
    bool layoutEnabled = false, layoutFit = false, layoutExpand = false;
    uint8_t layoutAxis = 0, layoutChildAlign = 0, layoutLineAlign = 0;
    float layoutSpacing = 0.f;
    glm::vec4 layoutPadding{0.f};
    bool elementIgnores = false;
    glm::vec4 elementSizes{0.f};
    bool operator==(const Inputs&) const = default;
  };
  struct Seen {
    uint32_t childrenBegin = 0, childrenEnd = 0;  // in children_
    bool groupsInteractable = true;               // what the pass handed its button
  };
  struct Child {
    const GameObject* object;
    bool visited;  // active and not destroyed
    bool operator==(const Child&) const = default;
  };

  static long CurrentFrame();
  void FullPass();
  void Settle();
  void Visit(GameObject& object, const Parent& parent);
  void VisitChildren(GameObject& object, const Parent& parent);
  UIWidgetParts PartsOf(GameObject& object);
  Inputs InputsOf(const UINode& node) const;
  void RecordChildren(const GameObject& object, uint32_t& begin, uint32_t& end);
  bool SameChildren(const GameObject& object, uint32_t begin, uint32_t end) const;
  bool RootGroupsInteractable() const;
  void Record();
  bool Unchanged() const;

  // Both kept with their capacity, so a layout pass allocates nothing once the tree has been seen.
  std::vector<UINode> nodes_, previousNodes_;
  std::vector<UIGraphic*> graphics_, previousGraphics_;
  std::vector<std::pair<int, GameObject*>>
      order_;  // sorted children with their sort orders, a stack shared by the nested visits
  glm::vec2 canvasSize_{0.f, 0.f};

  // The last full pass's view of the tree, which the next UpdateLayout compares with.
  std::vector<Inputs> inputs_;
  std::vector<Seen> seen_;
  std::vector<Child> children_;
  uint32_t rootBegin_ = 0, rootEnd_ = 0;
  bool rootGroupsInteractable_ = true;
  bool recorded_ = false;
  // The last pass left everything it reads as it found it, so another would change nothing.
  bool stable_ = false;
  long passes_ = 0;
  long laidOutFrame_ = -1;
  bool movedItself_ = false;  // the pass running (or last run) changed something it reads
};

}  // namespace zuno
