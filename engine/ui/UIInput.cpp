#include "engine/ui/UIInput.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIScrollView.h"

namespace zuno {
namespace {

std::vector<UICanvas*>& Canvases() { return UIInput::Kept().canvases; }

// Topmost first: higher sorting order, then the later made. One buffer, refilled on each call.
const std::vector<UICanvas*>& InputOrder() {
  std::vector<UICanvas*>& order = UIInput::Kept().order;
  order.clear();
  for (UICanvas* c : Canvases())
    if (c->isActiveAndEnabled()) order.push_back(c);
  std::sort(order.begin(), order.end(), [](const UICanvas* a, const UICanvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder > b->sortingOrder;
    return a->renderSerial() > b->renderSerial();
  });
  return order;
}

// The button that a press at this hit belongs to: the nearest one up the tree.
UIButton* ButtonOf(const UIInput::Hit& hit) {
  // The nearest button counts even when it is disabled, so a press on it does not pass to a button
  // further up. The walk ends at a modal node: a press on a popup's background must not reach a
  // button that contains the popup.
  if (!hit) return nullptr;
  const auto& nodes = hit.canvas->nodes();
  for (int i = hit.node; i >= 0; i = nodes[static_cast<size_t>(i)].parent) {
    const UINode& n = nodes[static_cast<size_t>(i)];
    if (n.button) return n.button;
    if (n.modal) break;
  }
  return nullptr;
}

// A gesture is over (released, or gone with an input reset): the drag ends, nothing stays pressed.
void EndGesture(UIInput::State& k) {
  if (k.dragging) k.dragging->EndDrag();
  k.pressed = nullptr;
  k.pressedInside = false;
  k.dragging = nullptr;
  k.scrollCount = 0;
  k.gestureOnUI = false;
}

}  // namespace

UIInput::State& UIInput::Kept() {
  Engine* engine = Engine::Current();
  if (!engine) Log::Fatal("UIInput used outside an engine");
  return engine->Local<State>();
}

UIButton* UIInput::ButtonAt(const Hit& hit) { return ButtonOf(hit); }

const std::vector<UICanvas*>& UIInput::CanvasesTopmostFirst() { return InputOrder(); }

bool UIInput::FirstCallThisFrame(int stage) {
  if (stage < 0 || stage >= kStageCount) return false;
  const long frame = Time::frameCount();
  if (Kept().stamps[stage] == frame) return false;
  Kept().stamps[stage] = frame;
  return true;
}

void UIInput::RegisterCanvas(UICanvas* canvas) {
  auto& list = Canvases();
  if (std::find(list.begin(), list.end(), canvas) == list.end()) list.push_back(canvas);
}

void UIInput::UnregisterCanvas(UICanvas* canvas) {
  auto& list = Canvases();
  list.erase(std::remove(list.begin(), list.end(), canvas), list.end());
  if (Kept().pressCanvas == canvas) Kept().pressCanvas = nullptr;
  if (list.empty()) Reset();
}

void UIInput::Forget(const UIButton* button) {
  if (Kept().pressed == button) {
    Kept().pressed = nullptr;
    Kept().pressedInside = false;
  }
  if (Kept().pendingClick == button) Kept().pendingClick = nullptr;
}

void UIInput::Forget(const UIScrollView* scroll) {
  if (Kept().dragging == scroll) Kept().dragging = nullptr;
  int kept = 0;
  for (int i = 0; i < Kept().scrollCount; ++i)
    if (Kept().scrolls[i] != scroll) Kept().scrolls[kept++] = Kept().scrolls[i];
  Kept().scrollCount = kept;
}

void UIInput::Reset() {
  Kept().pressed = Kept().pendingClick = nullptr;
  Kept().pressedInside = false;
  Kept().dragging = nullptr;
  Kept().scrollCount = 0;
  Kept().gestureOnUI = Kept().consumed = false;
  Kept().pressCanvas = nullptr;
  for (long& s : Kept().stamps) s = -1;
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
  for (int i = 0; i < Kept().scrollCount; ++i)
    if (sideways ? Kept().scrolls[i]->horizontal : Kept().scrolls[i]->vertical) return Kept().scrolls[i];
  for (int i = 0; i < Kept().scrollCount; ++i)
    if (Kept().scrolls[i]->horizontal || Kept().scrolls[i]->vertical) return Kept().scrolls[i];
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
  State& k = Kept();
  // The layout is read only where a hit test needs it: a frame without a press, a drag or a
  // turn of the wheel over the UI lays nothing out here.
  const glm::vec2 p = Input::mousePosition();
  // The wheel scrolls the view under the pointer, unless a drag holds one already.
  if (Input::wheel() != 0.f && !k.dragging) Wheel(p, Input::wheel());
  const bool down = Input::GetMouseButtonDown();
  const bool held = Input::GetMouseButton();
  const bool up = Input::GetMouseButtonUp();
  const float dt = Time::unscaledDeltaTime();
  k.consumed = false;
  const UIButton* pressedBefore = k.pressed;
  const bool insideBefore = k.pressedInside;

  if (down) {
    // A new press replaces whatever was going on.
    EndGesture(k);
    const Hit hit = HitTest(p);
    k.gestureOnUI = static_cast<bool>(hit);
    k.pressCanvas = hit.canvas;
    if (hit) {
      UIButton* button = ButtonOf(hit);
      if (button && button->IsInteractable()) {
        k.pressed = button;
        UIButton::onAnyPressed().Raise();
      }
      const auto& nodes = hit.canvas->nodes();
      for (int i = hit.node; i >= 0 && k.scrollCount < 8; i = nodes[static_cast<size_t>(i)].parent) {
        const UINode& n = nodes[static_cast<size_t>(i)];
        if (n.scroll) k.scrolls[k.scrollCount++] = n.scroll;
        if (n.modal) break;
      }
    }
    k.pressStart = k.lastPointer = p;
  }

  if (k.gestureOnUI && !down && !held && !up) {
    // The press went away without a release (input was reset): drop it.
    EndGesture(k);
  }

  if (k.gestureOnUI) {
    k.consumed = true;
    const float scale = k.pressCanvas ? k.pressCanvas->scaleFactor() : 1.f;
    if (!k.dragging && k.scrollCount > 0) {
      const glm::vec2 moved = (p - k.pressStart) / scale;
      if (glm::length(moved) > dragThreshold) {
        if (UIScrollView* s = PickScroll(moved)) {
          k.dragging = s;
          k.pressed = nullptr;
          k.pressedInside = false;
          s->BeginDrag();
        }
      }
    } else if (k.dragging) {
      k.dragging->Drag((p - k.lastPointer) / scale, dt);
    }
    k.lastPointer = p;
    if (k.pressed) k.pressedInside = ButtonOf(HitTest(p)) == k.pressed;
  }

  if (up && k.gestureOnUI) {
    if (k.pressed && k.pressedInside && k.pressed->IsInteractable()) k.pendingClick = k.pressed;
    EndGesture(k);
  }

  // Looks follow the press at once, not from the next layout (which just put them on otherwise).
  if (k.pressed == pressedBefore && k.pressedInside == insideBefore) return;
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
  if (UIButton* b = Kept().pendingClick) {
    Kept().pendingClick = nullptr;
    b->Click();
  }
}

bool UIInput::ConsumedThisFrame() {
  Process();
  return Kept().consumed;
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
