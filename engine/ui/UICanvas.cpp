/*
 * Turns the objects below a canvas into a flat list of nodes in tree order, each with its matrix,
 * box, clip and alpha, and draws from that list. A full pass walks down from the canvas's object
 * and hands each child its parent's results in a Parent record. Record then stores what the pass
 * read, and Unchanged compares the live tree with it, so that a later UpdateLayout can keep the
 * nodes it has. A pass can change its own inputs, so passes repeat up to a small limit until one
 * leaves them alone. Draw updates the layout itself; other readers of the nodes call EnsureLaidOut
 * first.
 */
#include "engine/ui/UICanvas.h"

#include <SDL2/SDL_rect.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string_view>
#include <type_traits>

#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIGroup.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/UIPopup.h"
#include "engine/ui/UIScrollView.h"
#include "engine/ui/UIView.h"

namespace zuno {
namespace {

// The upright box around a transformed one. A rotation or mirroring can make any corner the
// outermost, so all four are measured: a 2 x 2 box turned by 45 degrees gets bounds about 2.83 on
// a side.
Rect2 Bounds(const glm::mat3& m, const Rect2& box) {
  const glm::vec2 c[4] = {Apply2D(m, box.min), Apply2D(m, {box.max.x, box.min.y}), Apply2D(m, box.max),
                          Apply2D(m, {box.min.x, box.max.y})};
  Rect2 r{c[0], c[0]};
  for (const glm::vec2& p : c) {
    r.min = glm::min(r.min, p);
    r.max = glm::max(r.max, p);
  }
  return r;
}

Rect2 Intersect(const Rect2& a, const Rect2& b) {
  Rect2 r{glm::max(a.min, b.min), glm::min(a.max, b.max)};
  // Boxes that do not meet give an empty box, not a negative size: x ranges 0..10 and 20..30 give
  // min 20 and max 10, and max is raised to 20.
  r.max = glm::max(r.max, r.min);
  return r;
}

SDL_Rect ToPixels(const Rect2& canvasRect, float scale) {
  // Rounds outwards, so a pixel that is only partly covered stays inside the clip: 10.2 to 20.1 at
  // scale 1 becomes x 10 with width 11.
  const int x0 = static_cast<int>(std::floor(canvasRect.min.x * scale));
  const int y0 = static_cast<int>(std::floor(canvasRect.min.y * scale));
  const int x1 = static_cast<int>(std::ceil(canvasRect.max.x * scale));
  const int y1 = static_cast<int>(std::ceil(canvasRect.max.y * scale));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool SameClip(const std::optional<SDL_Rect>& a, const std::optional<SDL_Rect>& b) {
  if (a.has_value() != b.has_value()) return false;
  // Both are set or both are empty by now, so an empty a means two equal "no clip" values, and b
  // is read only when it holds a rectangle.
  return !a || (a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h);
}

// ZUNO_LAYOUT_SKIPPING=0 in the environment lays out on every call, to compare with.
bool g_layoutSkipping = [] {
  // Only the exact text "0" turns skipping off; an unset variable or any other text leaves it on.
  // The flag is shared by all canvases.
  const char* e = std::getenv("ZUNO_LAYOUT_SKIPPING");
  return !(e && std::string_view(e) == "0");
}();

// An object without a RectTransform sorts as 0, level with widgets whose order was left alone.
int SortOrderOf(const GameObject& o) {
  const auto* rt = o.GetComponent<RectTransform>();
  return rt ? rt->sortOrder : 0;
}

// Fitted boxes take their size from their content before anything is placed in them.
void ApplyFit(RectTransform& rt, const UIWidgetParts& parts, glm::vec2 parentSize) {
  // A box is its anchors' share of the parent plus sizeDelta, so a fitted length is stored less
  // that share. In a parent 1000 high, anchors 0 to 0.5 give 500; a label that needs 620 gets a
  // sizeDelta.y of 120.
  const glm::vec2 stretch = parentSize * (rt.anchorMax - rt.anchorMin);
  if (const UILabel* label = parts.label; label && label->fitHeight) {
    const float width = stretch.x + rt.sizeDelta.x;
    rt.sizeDelta.y = label->PreferredHeight(width) - stretch.y;
  }
  // Comes after the label, so on an object with both, a vertical group's length replaces the
  // label's height. The other axis is left as it was.
  if (UILayoutGroup* group = parts.layout; group && group->enabled() && group->fitToContent) {
    const float length = group->ContentLength(rt);
    if (group->axis == UILayoutGroup::Axis::Vertical)
      rt.sizeDelta.y = length - stretch.y;
    else
      rt.sizeDelta.x = length - stretch.x;
  }
}

}  // namespace

bool UINode::Contains(glm::vec2 canvasPoint) const { return box.Contains(Apply2D(inverse, canvasPoint)); }

UICanvas::UICanvas() { space = RenderSpace::Screen; }

// Unregisters here too, so that UIInput is told even if no OnDisable came before.
UICanvas::~UICanvas() { UIInput::UnregisterCanvas(this); }

void UICanvas::OnEnable() { UIInput::RegisterCanvas(this); }
void UICanvas::OnDisable() { UIInput::UnregisterCanvas(this); }

void UICanvas::Update() { UIInput::DispatchClicks(); }

void UICanvas::LateUpdate() {
  // The steps below serve all canvases at once. Without this gate, two canvases would advance the
  // same animations and presses twice in a frame.
  if (!UIInput::FirstCallThisFrame(UIInput::kAdvance)) return;
  UIView::AdvanceAll();
  UIButton::AdvancePresses();
  UILabel::EndFrame();
}

float UICanvas::scaleFactor() const {
  const glm::vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  // Sizes of zero or less have no finite logarithm, so the scale falls back to 1. Written as a
  // negated test, it catches NaN as well.
  if (!(referenceResolution.x > 0.f && referenceResolution.y > 0.f && screen.x > 0.f && screen.y > 0.f)) return 1.f;
  const float w = std::log2(screen.x / referenceResolution.x);
  const float h = std::log2(screen.y / referenceResolution.y);
  const float match = std::clamp(matchWidthOrHeight, 0.f, 1.f);
  // Blends the two ratios as powers of two, so that twice as wide and half as high cancel out to
  // 1. For a 1080 x 1170 screen and a 540 x 1170 reference, w is 1 and h is 0; a match of 0.5
  // gives a scale of about 1.41, where a plain average would give 1.5.
  return std::exp2(w + (h - w) * match);
}

glm::vec2 UICanvas::size() const {
  const glm::vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  // The canvas equals the reference only when the screen has the same proportions. The 1080 x 1170
  // screen at scale 1.41 gives a canvas of about 764 x 827.
  return screen / scaleFactor();
}

glm::vec2 UICanvas::ScreenToCanvas(glm::vec2 screen) const { return screen / scaleFactor(); }
glm::vec2 UICanvas::CanvasToScreen(glm::vec2 canvas) const { return canvas * scaleFactor(); }

void UICanvas::SetLayoutSkipping(bool on) { g_layoutSkipping = on; }

long UICanvas::CurrentFrame() { return Time::frameCount(); }

void UICanvas::EnsureLaidOutAbove(const GameObject& object) {
  // Starts at the parent, since a canvas's own object is not one of its widgets. The nearest
  // canvas above is the one laid out.
  for (const GameObject* o = object.parent(); o; o = o->parent())
    if (auto* canvas = o->GetComponent<UICanvas>()) {
      canvas->EnsureLaidOut();
      return;
    }
}

void UICanvas::UpdateLayout() {
  // Stamped before any pass runs, so that an EnsureLaidOut reached from inside the pass returns at
  // once instead of starting another.
  laidOutFrame_ = CurrentFrame();
  if (!g_layoutSkipping) {
    FullPass();
    // This pass was not recorded, so the older record no longer fits the nodes. Dropping it forces
    // a full pass when skipping is turned on again.
    recorded_ = false;
    return;
  }
  if (recorded_ && Unchanged()) {
    // The last call ran out of settling passes. Nothing changed from outside, but the layout still
    // has to come to rest.
    if (!stable_) {
      Settle();
      return;
    }
    // The last pass stands. Its buttons take this frame's context and look, as a pass gives them.
    for (const UINode& node : nodes_) {
      if (!node.button) continue;
      const UIWidgetParts& parts = node.parts;
      // The stored switch still holds, as Unchanged has just compared the groups of the root and
      // of each node. A button without graphics is handed null.
      node.button->SetLayoutContext(node.groupsInteractable, parts.graphicsBegin < parts.graphicsEnd
                                                                 ? graphics_[static_cast<size_t>(parts.graphicsBegin)]
                                                                 : nullptr);
      node.button->ApplyLook();
    }
    return;
  }
  FullPass();
  Record();
  // A pass that fitted a box, arranged a layout group's children or faded a button read some of
  // them before it changed them: another shows whether the layout now stands still.
  stable_ = !movedItself_;
  Settle();
}

// Nothing changed from outside since the last pass, but that pass may have moved things itself
// (a fitted box, a layout group's children): more passes until one changes nothing. A layout
// that keeps moving itself is left to the next call after a few.
void UICanvas::Settle() {
  constexpr int kMostSettlingPasses = 3;
  // Unchanged compares the new pass with the record of the one before, so it must run before
  // Record overwrites that. It looks at the end state, not at movedItself_: a pass that changes a
  // value and ends with the same inputs counts as settled. With the pass in UpdateLayout, one call
  // runs at most four.
  for (int i = 0; i < kMostSettlingPasses && !stable_; ++i) {
    FullPass();
    stable_ = Unchanged();
    Record();
  }
}

void UICanvas::FullPass() {
  ++passes_;
  movedItself_ = false;
  // The last pass's nodes hold the components found for each place in the tree.
  nodes_.swap(previousNodes_);
  // Swapped together with the nodes, because the graphics ranges in the old nodes index the old
  // list. PartsOf copies from one to the other.
  graphics_.swap(previousGraphics_);
  nodes_.clear();
  graphics_.clear();
  order_.clear();
  // Set before the walk, since Visit measures view slides by it and Unchanged later compares it
  // with the live size.
  canvasSize_ = size();
  // The canvas's own object gets no node. Its children start from an identity matrix and a pivot
  // of 0, with -1 as their parent index.
  Parent root;
  root.size = canvasSize_;
  root.groupsInteractable = RootGroupsInteractable();
  VisitChildren(gameObject(), root);
}

// Covers the groups on the canvas's object and above it, which the walk over the children never
// meets. A disabled group counts too, since only its interactable switch is read.
bool UICanvas::RootGroupsInteractable() const {
  for (const GameObject* o = &gameObject(); o; o = o->parent())
    if (const auto* g = o->GetComponent<UIGroup>(); g && !g->interactable) return false;
  return true;
}

UICanvas::Inputs UICanvas::InputsOf(const UINode& node) const {
  // Follows the component pointers kept in the node, so the caller must know that they still hold:
  // Record runs straight after a pass, and Unchanged checks the object first. A missing component
  // leaves its fields at their defaults.
  const UIWidgetParts& parts = node.parts;
  Inputs in;
  in.transformVersion = node.object->transform().version();
  if (const RectTransform* rt = parts.rect) {
    in.anchorMin = rt->anchorMin;
    in.anchorMax = rt->anchorMax;
    in.pivot = rt->pivot;
    in.sizeDelta = rt->sizeDelta;
    in.sortOrder = rt->sortOrder;
    in.anchored = rt->anchored_;
    in.reference = rt->lastReference_;
    in.synced = rt->synced_;
  }
  if (const UIView* view = parts.view) {
    in.viewAlpha = view->animationAlpha();
    in.viewSlide = view->animationSlide();
    in.viewScale = view->animationScale();
    in.viewInput = view->acceptsInput();
    in.modal = parts.popup && parts.popup->modal;
  }
  if (const UIGroup* group = parts.group) {
    in.groupEnabled = group->enabled();
    in.groupAlpha = group->alpha;
    in.groupInteractable = group->interactable;
  }
  in.scrollEnabled = parts.scroll && parts.scroll->enabled();
  if (parts.button) {
    in.pressScale = parts.button->pressScale();
    in.buttonOn = parts.button->interactable && parts.button->enabled();
  }
  for (int i = parts.graphicsBegin; i < parts.graphicsEnd; ++i) {
    const UIGraphic* g = graphics_[static_cast<size_t>(i)];
    if (g->enabled()) in.graphicsEnabled |= 1u << ((i - parts.graphicsBegin) % 32);
    // One flag for all the graphics is enough, as Visit asks only whether at least one of them
    // takes presses.
    if (g->enabled() && g->raycastTarget) in.raycast = true;
  }
  if (const UILabel* label = parts.label; label && label->fitHeight) {
    in.fitLabel = true;
    in.labelWrap = label->wrap;
    in.labelRich = label->richText;
    in.labelBold = label->bold;
    in.labelSize = label->fontSize;
    // The text goes in as a hash and a length, so that recording and comparing copy no string.
    in.labelText = std::hash<std::string_view>{}(label->text);
    in.labelLength = label->text.size();
  }
  if (const UILayoutGroup* layout = parts.layout) {
    in.layoutEnabled = layout->enabled();
    in.layoutFit = layout->fitToContent;
    in.layoutExpand = layout->expandChildren;
    in.layoutAxis = static_cast<uint8_t>(layout->axis);
    in.layoutChildAlign = static_cast<uint8_t>(layout->childAlignment);
    in.layoutLineAlign = static_cast<uint8_t>(layout->lineAlignment);
    in.layoutSpacing = layout->spacing;
    in.layoutPadding = {layout->padding.left, layout->padding.top, layout->padding.right, layout->padding.bottom};
  }
  if (const UILayoutElement* element = parts.element) {
    in.elementIgnores = element->ignoreLayout;
    in.elementSizes = {element->minWidth, element->minHeight, element->preferredWidth, element->preferredHeight};
  }
  return in;
}

// Appends to the list shared by all nodes and returns the range as indices, which stay valid when
// the list grows. Inactive children are recorded as well, so that switching one on shows up as a
// change.
void UICanvas::RecordChildren(const GameObject& object, uint32_t& begin, uint32_t& end) {
  begin = static_cast<uint32_t>(children_.size());
  for (const Transform* t : object.transform().children()) {
    const GameObject& child = t->gameObject();
    children_.push_back({&child, child.activeSelf() && !child.destroyed()});
  }
  end = static_cast<uint32_t>(children_.size());
}

// Compares place by place, so two siblings that trade places count as a change; the order of the
// nodes depends on theirs. The recorded pointers are only compared, never followed.
bool UICanvas::SameChildren(const GameObject& object, uint32_t begin, uint32_t end) const {
  const auto& live = object.transform().children();
  if (live.size() != end - begin) return false;
  for (size_t i = 0; i < live.size(); ++i) {
    const GameObject& child = live[i]->gameObject();
    if (!(children_[begin + i] == Child{&child, child.activeSelf() && !child.destroyed()})) return false;
  }
  return true;
}

void UICanvas::Record() {
  inputs_.clear();
  seen_.clear();
  children_.clear();
  rootGroupsInteractable_ = RootGroupsInteractable();
  RecordChildren(gameObject(), rootBegin_, rootEnd_);
  for (const UINode& node : nodes_) {
    // Pushed in step with nodes_, so that the same index finds a node, its inputs and its range of
    // children.
    inputs_.push_back(InputsOf(node));
    Seen seen;
    RecordChildren(*node.object, seen.childrenBegin, seen.childrenEnd);
    seen_.push_back(seen);
  }
  recorded_ = true;
}

// The nodes are in tree order and a node's parent comes before it, so by the time a node's
// object is read, its parent's children have been found to be the very objects the pass saw:
// no object that has gone since is ever touched.
bool UICanvas::Unchanged() const {
  // The counts must agree before inputs_ and seen_ are read by node index. The canvas size stands
  // for the screen size, the reference resolution and the match value.
  if (nodes_.size() != inputs_.size() || size() != canvasSize_) return false;
  if (RootGroupsInteractable() != rootGroupsInteractable_) return false;
  if (!SameChildren(gameObject(), rootBegin_, rootEnd_)) return false;
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const UINode& node = nodes_[i];
    const GameObject& object = *node.object;
    // Checked before InputsOf follows the component pointers stored in the node. The serial tells
    // the object from another one at the same address.
    if (object.serial() != node.parts.serial || object.components().size() != node.parts.componentCount) return false;
    if (!(InputsOf(node) == inputs_[i])) return false;
    if (!SameChildren(object, seen_[i].childrenBegin, seen_[i].childrenEnd)) return false;
  }
  return true;
}

UIWidgetParts UICanvas::PartsOf(GameObject& object) {
  // The node is pushed after this call, so the current count is the index it will get. The cache
  // is tried only at that index: a widget inserted at 3 moves the old 3 to 4, and the widgets
  // behind it are looked up anew in that pass.
  const size_t index = nodes_.size();
  const auto& components = object.components();
  if (index < previousNodes_.size()) {
    const UINode& before = previousNodes_[index];
    if (before.object == &object && before.parts.serial == object.serial() &&
        before.parts.componentCount == components.size()) {
      UIWidgetParts parts = before.parts;
      // The pointers are reused but the range is not: earlier widgets may now have more or fewer
      // graphics, which shifts where these start in the new list.
      parts.graphicsBegin = static_cast<int>(graphics_.size());
      graphics_.insert(graphics_.end(), previousGraphics_.begin() + before.parts.graphicsBegin,
                       previousGraphics_.begin() + before.parts.graphicsEnd);
      parts.graphicsEnd = static_cast<int>(graphics_.size());
      return parts;
    }
  }
  UIWidgetParts parts;
  parts.serial = object.serial();
  parts.componentCount = components.size();
  parts.graphicsBegin = static_cast<int>(graphics_.size());
  // First of each kind, as GetComponent finds it.
  auto take = [](auto*& slot, Component* c) {
    using T = std::remove_pointer_t<std::remove_reference_t<decltype(slot)>>;
    // A filled slot stays as it is, so the first match in component order wins and later
    // components skip the cast.
    if (!slot) slot = dynamic_cast<T*>(c);
  };
  for (const auto& owned : components) {
    Component* c = owned.get();
    take(parts.rect, c);
    take(parts.view, c);
    take(parts.group, c);
    take(parts.button, c);
    take(parts.scroll, c);
    take(parts.layout, c);
    take(parts.element, c);
    take(parts.label, c);
    if (auto* g = dynamic_cast<UIGraphic*>(c)) graphics_.push_back(g);
  }
  // Read from the view slot, so a popup counts only when it is the object's first view. Without a
  // view the cast gives null.
  parts.popup = dynamic_cast<UIPopup*>(parts.view);
  parts.graphicsEnd = static_cast<int>(graphics_.size());
  return parts;
}

void UICanvas::VisitChildren(GameObject& object, const Parent& parent) {
  const auto& children = object.transform().children();
  bool sorted = true;
  for (const Transform* c : children)
    if (SortOrderOf(c->gameObject()) != 0) {
      // One order other than 0 is enough to need sorting. When all are 0, child order already is
      // the answer.
      sorted = false;
      break;
    }
  if (sorted) {
    // Indexing: a layout step may not reparent, but stay safe against growth.
    for (size_t i = 0; i < children.size(); ++i) Visit(children[i]->gameObject(), parent);
    return;
  }
  // This level's order sits on top of the shared stack while its children are visited. An
  // insertion sort: stable, in place (std::stable_sort takes a buffer each time), and sibling
  // lists are short.
  const size_t base = order_.size();
  for (Transform* c : children) {
    GameObject* o = &c->gameObject();
    const int key = SortOrderOf(*o);
    size_t at = order_.size();
    order_.push_back({key, o});
    // Moves the entry down past larger keys only, so equal keys keep their child order. Keys 0, 5,
    // 0 end up as first, third, second child.
    for (; at > base && order_[at - 1].first > key; --at) order_[at] = order_[at - 1];
    order_[at] = {key, o};
  }
  const size_t end = order_.size();
  // Read by index up to a fixed end, because nested visits push their own children above it and
  // may move the storage. Each of them cuts the stack back to where it began.
  for (size_t i = base; i < end; ++i) Visit(*order_[i].second, parent);
  order_.resize(base);
}

void UICanvas::Visit(GameObject& object, const Parent& parent) {
  // Leaves out the whole subtree, since the children are reached only from the end of this method.
  if (!object.activeSelf() || object.destroyed()) return;
  const UIWidgetParts parts = PartsOf(object);
  RectTransform* rt = parts.rect;
  // An object without a RectTransform passes its parent's size and pivot on, so its children
  // anchor as if they sat in the parent.
  glm::vec2 boxSize = parent.size, boxPivot = parent.pivot;
  if (rt) {
    const glm::vec2 sizeBefore = rt->sizeDelta;
    ApplyFit(*rt, parts, parent.size);
    if (rt->sizeDelta != sizeBefore) movedItself_ = true;
    // Needs the sizeDelta that ApplyFit may just have written. With a parent 540 wide, anchors 0
    // to 1 and a sizeDelta.x of -40, the box is 500 wide.
    boxSize = parent.size * (rt->anchorMax - rt->anchorMin) + rt->sizeDelta;
    boxPivot = rt->pivot;
    if (UILabel* label = parts.label; label && label->fitMaxSize > 0.f) {
      const float fontBefore = label->fontSize;
      label->FitWidth(boxSize.x);
      if (label->fontSize != fontBefore) movedItself_ = true;  // a fitted height read the old size
    }
    const glm::vec2 anchorAt = rt->anchorMin + (rt->anchorMax - rt->anchorMin) * rt->pivot;
    // The anchor point in the parent's local pixels, which start at the parent's pivot. With a
    // width of 540, a pivot of 0.5 and both anchors at 0, x is -270, the left edge.
    rt->Sync(-parent.pivot * parent.size + parent.size * anchorAt);
  }

  UINode node;
  node.object = &object;
  node.parts = parts;
  node.parent = parent.index;
  node.alpha = parent.alpha;
  node.input = parent.input;
  node.clip = parent.clip;
  node.clipped = parent.clipped;
  glm::vec2 slide{0.f, 0.f};
  float animScale = 1.f;
  if (UIView* view = parts.view) {
    // Alphas multiply on the way down: 0.5 from the parent, 0.5 from the view and 0.8 from a group
    // leave 0.2.
    node.alpha *= view->animationAlpha();
    // A slide is a fraction of the canvas, so an x of 1 moves the view by a full canvas width
    // whatever its own size.
    slide = view->animationSlide() * canvasSize_;
    animScale = view->animationScale();
    node.input = node.input && view->acceptsInput();
    if (parts.popup && parts.popup->modal) node.modal = parts.popup;
  }
  // A disabled group neither fades nor blocks input here, unlike the button switch further down,
  // which counts it.
  if (const UIGroup* group = parts.group; group && group->enabled()) {
    node.alpha *= group->alpha;
    node.input = node.input && group->interactable;
  }
  const float press = parts.button ? parts.button->pressScale() : 1.f;
  node.matrix = parent.matrix * LocalMatrix2D(object.transform(), slide, animScale * press);
  // A held button is hit in the box it was pressed in, so that shrinking under the pointer
  // never lets go of the press.
  const glm::mat3 hit =
      press == 1.f ? node.matrix : parent.matrix * LocalMatrix2D(object.transform(), slide, animScale);
  const float det = glm::determinant(hit);
  // A widget scaled to nothing has no usable inverse. It gets a matrix of zeros and is kept out of
  // the targets below. A uniform scale of 0.001 gives 0.000001 and still passes.
  const bool invertible = std::abs(det) > 1e-12f;
  node.inverse = invertible ? glm::inverse(hit) : glm::mat3(0.f);
  // Local coordinates start at the pivot: a width of 100 with a pivot of 0.25 runs from -25 to 75.
  node.box = {-boxPivot * boxSize, (glm::vec2(1.f) - boxPivot) * boxSize};
  if (rt) rt->SetCanvasMatrix(node.matrix);

  node.button = parts.button;
  // A disabled scroll view neither takes presses nor clips its content.
  node.scroll = parts.scroll && parts.scroll->enabled() ? parts.scroll : nullptr;
  bool raycast = false;
  for (int i = parts.graphicsBegin; i < parts.graphicsEnd; ++i)
    if (const UIGraphic* g = graphics_[static_cast<size_t>(i)]; g->enabled() && g->raycastTarget) raycast = true;
  node.target = invertible && (node.button || node.scroll || raycast);
  // As UIButton::IsInteractable reads groups: any group on the way, enabled or not.
  const bool groupsInteractable = parent.groupsInteractable && !(parts.group && !parts.group->interactable);
  node.groupsInteractable = groupsInteractable;
  if (node.button) {
    node.button->SetLayoutContext(groupsInteractable, parts.graphicsBegin < parts.graphicsEnd
                                                          ? graphics_[static_cast<size_t>(parts.graphicsBegin)]
                                                          : nullptr);
    const UIGroup* fade = node.button->disabledFade;
    // ApplyLook can change the alpha of a group this pass may have read already, in which case
    // another pass is due.
    const float fadeBefore = fade ? fade->alpha : 0.f;
    node.button->ApplyLook();
    if (fade && fade->alpha != fadeBefore) movedItself_ = true;
  }

  const int index = static_cast<int>(nodes_.size());
  nodes_.push_back(node);

  if (rt)
    if (UILayoutGroup* group = parts.layout; group && group->enabled()) {
      // Runs once this box is known and before the children are visited, so they read their new
      // places in this same pass.
      if (group->Arrange(*rt)) movedItself_ = true;
    }

  Parent child;
  child.matrix = node.matrix;
  child.size = boxSize;
  child.pivot = boxPivot;
  child.alpha = node.alpha;
  child.input = node.input;
  child.groupsInteractable = groupsInteractable;
  child.index = index;
  child.clip = node.clip;
  child.clipped = node.clipped;
  if (node.scroll) {
    // A scroll view's box is its viewport: what lies below is cut to it.
    const Rect2 bounds = Bounds(node.matrix, node.box);
    // Nested scroll views show only what lies in both boxes. The scroll view's own node keeps the
    // clip from above, and a rotated one clips to its upright bounds.
    child.clip = node.clipped ? Intersect(node.clip, bounds) : bounds;
    child.clipped = true;
  }
  VisitChildren(object, child);
  // Written through the index, since nested visits may have moved the storage of nodes_. A leaf at
  // index 7 gets 8; with three descendants it gets 11.
  nodes_[static_cast<size_t>(index)].end = static_cast<int>(nodes_.size());
}

void UICanvas::Draw(RenderContext& context) {
  // Not EnsureLaidOut: widgets may have changed since a hit test laid the canvas out earlier in
  // the frame.
  UpdateLayout();
  const float scale = scaleFactor();
  glm::mat3 toScreen(1.f);
  toScreen[0][0] = toScreen[1][1] = scale;
  context.SetScreenView();
  std::optional<SDL_Rect> clip;
  for (const UINode& node : nodes_) {
    // The descendants need no skipping here, because their alphas carry the same zero factor.
    if (node.alpha <= 0.f) continue;
    for (int i = node.parts.graphicsBegin; i < node.parts.graphicsEnd; ++i) {
      UIGraphic* g = graphics_[static_cast<size_t>(i)];
      if (!g->enabled()) continue;
      std::optional<SDL_Rect> want;
      if (node.clipped) want = ToPixels(node.clip, scale);
      // The variable clip mirrors what the context was last given, so a run of graphics with the
      // same clip sets it once. It starts empty, which expects a context without a clip.
      if (!SameClip(want, clip)) {
        context.SetClipRect(want);
        clip = want;
      }
      // Read from right to left: local pixels to canvas pixels, then to screen pixels.
      context.SetModel(toScreen * node.matrix);
      g->DrawWidget(context, UIDrawState{node.box, node.alpha, clip});
    }
  }
  // Clears the last clip, so that it does not cut what is drawn next.
  if (clip) context.SetClipRect(std::nullopt);
}

}  // namespace zuno
