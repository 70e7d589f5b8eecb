#include "engine/ui/UIInput.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

#include "engine/Input.h"
#include "engine/Time.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIScrollView.h"

namespace zuno {
namespace {

std::vector<UICanvas*>& Canvases() {
  static std::vector<UICanvas*> canvases;
  return canvases;
}

// Topmost first: higher sorting order, then the later made. One buffer, refilled on each call.
const std::vector<UICanvas*>& InputOrder() {
  static std::vector<UICanvas*> order;
  order.clear();
  for (UICanvas* c : Canvases())
    if (c->isActiveAndEnabled()) order.push_back(c);
  std::sort(order.begin(), order.end(), [](const UICanvas* a, const UICanvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder > b->sortingOrder;
    return a->renderSerial() > b->renderSerial();
  });
  return order;
}

UICanvas* g_pressCanvas = nullptr;

// The button that a press at this hit belongs to: the nearest one up the tree.
UIButton* ButtonOf(const UIInput::Hit& hit) {
  if (!hit) return nullptr;
  const auto& nodes = hit.canvas->nodes();
  for (int i = hit.node; i >= 0; i = nodes[static_cast<size_t>(i)].parent) {
    const UINode& n = nodes[static_cast<size_t>(i)];
    if (n.button) return n.button;
    if (n.modal) break;
  }
  return nullptr;
}

}  // namespace

UIButton* UIInput::ButtonAt(const Hit& hit) { return ButtonOf(hit); }

const std::vector<UICanvas*>& UIInput::CanvasesTopmostFirst() { return InputOrder(); }

bool UIInput::FirstCallThisFrame(int stage) {
  if (stage < 0 || stage >= kStageCount) return false;
  const long frame = Time::frameCount();
  if (stamps_[stage] == frame) return false;
  stamps_[stage] = frame;
  return true;
}

void UIInput::RegisterCanvas(UICanvas* canvas) {
  auto& list = Canvases();
  if (std::find(list.begin(), list.end(), canvas) == list.end()) list.push_back(canvas);
}

void UIInput::UnregisterCanvas(UICanvas* canvas) {
  auto& list = Canvases();
  list.erase(std::remove(list.begin(), list.end(), canvas), list.end());
  if (g_pressCanvas == canvas) g_pressCanvas = nullptr;
  if (list.empty()) Reset();
}

void UIInput::Forget(const UIButton* button) {
  if (pressed_ == button) {
    pressed_ = nullptr;
    pressedInside_ = false;
  }
  if (pendingClick_ == button) pendingClick_ = nullptr;
}

void UIInput::Forget(const UIScrollView* scroll) {
  if (dragging_ == scroll) dragging_ = nullptr;
  int kept = 0;
  for (int i = 0; i < scrollCount_; ++i)
    if (scrolls_[i] != scroll) scrolls_[kept++] = scrolls_[i];
  scrollCount_ = kept;
}

void UIInput::Reset() {
  pressed_ = pendingClick_ = nullptr;
  pressedInside_ = false;
  dragging_ = nullptr;
  scrollCount_ = 0;
  gestureOnUI_ = consumed_ = false;
  g_pressCanvas = nullptr;
  for (long& s : stamps_) s = -1;
}

UIInput::Hit UIInput::HitTest(glm::vec2 screenPoint) {
  for (UICanvas* canvas : InputOrder()) {
    canvas->EnsureLaidOut();
    const glm::vec2 p = canvas->ScreenToCanvas(screenPoint);
    const auto& nodes = canvas->nodes();
    for (int i = static_cast<int>(nodes.size()) - 1; i >= 0; --i) {
      const UINode& n = nodes[static_cast<size_t>(i)];
      if (!n.input) continue;
      // Everything drawn under a modal popup is out of reach; the popup takes the press.
      if (n.modal) return {canvas, i};
      if (!n.target) continue;
      if (n.clipped && !n.clip.Contains(p)) continue;
      if (n.Contains(p)) return {canvas, i};
    }
  }
  return {};
}

UIScrollView* UIInput::PickScroll(glm::vec2 moved) {
  const bool sideways = std::abs(moved.x) > std::abs(moved.y);
  for (int i = 0; i < scrollCount_; ++i)
    if (sideways ? scrolls_[i]->horizontal : scrolls_[i]->vertical) return scrolls_[i];
  for (int i = 0; i < scrollCount_; ++i)
    if (scrolls_[i]->horizontal || scrolls_[i]->vertical) return scrolls_[i];
  return nullptr;
}

void UIInput::Wheel(glm::vec2 screenPoint, float lines) {
  const Hit hit = HitTest(screenPoint);
  if (!hit) return;
  const auto& nodes = hit.canvas->nodes();
  for (int i = hit.node; i >= 0; i = nodes[static_cast<size_t>(i)].parent) {
    const UINode& n = nodes[static_cast<size_t>(i)];
    if (n.scroll && (n.scroll->vertical || n.scroll->horizontal)) {
      // Away from the player goes back towards the start; a sideways list turns the same way.
      const float by = -lines * wheelLinePixels;
      n.scroll->StopMovement();
      n.scroll->SetScrollOffset(n.scroll->scrollOffset() +
                                (n.scroll->vertical ? glm::vec2(0.f, by) : glm::vec2(by, 0.f)));
      return;
    }
    if (n.modal) return;
  }
}

void UIInput::Process() {
  if (!FirstCallThisFrame(kProcess)) return;
  // The layout is read only where a hit test needs it: a frame without a press, a drag or a
  // turn of the wheel over the UI lays nothing out here.
  const glm::vec2 p = Input::mousePosition();
  // The wheel scrolls the view under the pointer, unless a drag holds one already.
  if (Input::wheel() != 0.f && !dragging_) Wheel(p, Input::wheel());
  const bool down = Input::GetMouseButtonDown();
  const bool held = Input::GetMouseButton();
  const bool up = Input::GetMouseButtonUp();
  const float dt = Time::unscaledDeltaTime();
  consumed_ = false;
  const UIButton* pressedBefore = pressed_;
  const bool insideBefore = pressedInside_;

  if (down) {
    // A new press replaces whatever was going on.
    if (dragging_) dragging_->EndDrag();
    pressed_ = nullptr;
    pressedInside_ = false;
    dragging_ = nullptr;
    scrollCount_ = 0;
    const Hit hit = HitTest(p);
    gestureOnUI_ = static_cast<bool>(hit);
    g_pressCanvas = hit.canvas;
    if (hit) {
      UIButton* button = ButtonOf(hit);
      if (button && button->IsInteractable()) {
        pressed_ = button;
        UIButton::onAnyPressed.Raise();
      }
      const auto& nodes = hit.canvas->nodes();
      for (int i = hit.node; i >= 0 && scrollCount_ < 8; i = nodes[static_cast<size_t>(i)].parent) {
        const UINode& n = nodes[static_cast<size_t>(i)];
        if (n.scroll) scrolls_[scrollCount_++] = n.scroll;
        if (n.modal) break;
      }
    }
    pressStart_ = lastPointer_ = p;
  }

  if (gestureOnUI_ && !down && !held && !up) {
    // The press went away without a release (input was reset): drop it.
    if (dragging_) dragging_->EndDrag();
    pressed_ = nullptr;
    pressedInside_ = false;
    dragging_ = nullptr;
    scrollCount_ = 0;
    gestureOnUI_ = false;
  }

  if (gestureOnUI_) {
    consumed_ = true;
    const float scale = g_pressCanvas ? g_pressCanvas->scaleFactor() : 1.f;
    if (!dragging_ && scrollCount_ > 0) {
      const glm::vec2 moved = (p - pressStart_) / scale;
      if (glm::length(moved) > dragThreshold) {
        if (UIScrollView* s = PickScroll(moved)) {
          dragging_ = s;
          pressed_ = nullptr;
          pressedInside_ = false;
          s->BeginDrag();
        }
      }
    } else if (dragging_) {
      dragging_->Drag((p - lastPointer_) / scale, dt);
    }
    lastPointer_ = p;
    if (pressed_) pressedInside_ = ButtonOf(HitTest(p)) == pressed_;
  }

  if (up && gestureOnUI_) {
    if (pressed_ && pressedInside_ && pressed_->IsInteractable()) pendingClick_ = pressed_;
    if (dragging_) dragging_->EndDrag();
    pressed_ = nullptr;
    pressedInside_ = false;
    dragging_ = nullptr;
    scrollCount_ = 0;
    gestureOnUI_ = false;
  }

  // Looks follow the press at once, not from the next layout (which just put them on otherwise).
  if (pressed_ == pressedBefore && pressedInside_ == insideBefore) return;
  for (UICanvas* c : Canvases()) {
    if (!c->isActiveAndEnabled()) continue;
    c->EnsureLaidOut();
    for (const UINode& n : c->nodes())
      if (n.button) n.button->ApplyLook();
  }
}

void UIInput::DispatchClicks() {
  Process();
  if (!FirstCallThisFrame(kDispatch)) return;
  if (UIButton* b = pendingClick_) {
    pendingClick_ = nullptr;
    b->Click();
  }
}

bool UIInput::ConsumedThisFrame() {
  Process();
  return consumed_;
}

bool UIInput::PointerOverUI() {
  Process();
  return static_cast<bool>(HitTest(Input::mousePosition()));
}

bool UIInput::IsPointerOverUI(glm::vec2 screenPoint) {
  Process();
  return static_cast<bool>(HitTest(screenPoint));
}

}  // namespace zuno
