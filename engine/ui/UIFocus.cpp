#include "engine/ui/UIFocus.h"

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/RectTransform.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIInput.h"

namespace zuno {
namespace {

UIFocus* g_current = nullptr;

bool Pressed(KeyCode key) { return Input::GetKeyDown(key); }

}  // namespace

UIFocus::UIFocus() {
  space = RenderSpace::Screen;
  sortingOrder = std::numeric_limits<int>::max();  // over every canvas
  g_current = this;
}

UIFocus::~UIFocus() {
  if (g_current == this) g_current = nullptr;
}

UIFocus* UIFocus::Current() { return g_current; }

void UIFocus::OnDisable() {
  focused_ = nullptr;
  shown_ = false;
}

bool UIFocus::TakesKeys() const { return !(keysForPlay && keysForPlay()); }

void UIFocus::Reachable(std::vector<Target>& out) {
  out.clear();
  UIInput::Process();
  for (UICanvas* canvas : UIInput::CanvasesTopmostFirst()) {
    canvas->EnsureLaidOut();
    for (const UINode& n : canvas->nodes()) {
      if (!n.button || !n.input || !n.button->IsInteractable()) continue;
      const glm::vec2 a = canvas->CanvasToScreen(Apply2D(n.matrix, n.box.min));
      const glm::vec2 b = canvas->CanvasToScreen(Apply2D(n.matrix, n.box.max));
      Target t{n.button, {glm::min(a, b), glm::max(a, b)}};
      // As a finger would find it: nothing over its middle but itself (a modal popup, a shade,
      // a scroll view's edge that hides it).
      if (UIInput::ButtonAt(UIInput::HitTest(t.centre())) != n.button) continue;
      out.push_back(t);
    }
  }
}

const UIFocus::Target* UIFocus::Find(const UIButton* button) const {
  for (const Target& t : targets_)
    if (t.button == button) return &t;
  return nullptr;
}

UIButton* UIFocus::Towards(glm::vec2 direction) const {
  const Target* from = Find(focused_);
  if (!from) return nullptr;
  UIButton* best = nullptr;
  float bestCost = std::numeric_limits<float>::max();
  for (const Target& t : targets_) {
    if (t.button == focused_) continue;
    const glm::vec2 d = t.centre() - from->centre();
    const float along = glm::dot(d, direction);
    if (along <= 1.f) continue;  // not that way
    const float across = std::abs(glm::dot(d, glm::vec2(-direction.y, direction.x)));
    // Straight ahead wins over nearer but far to the side.
    const float cost = along + 2.f * across;
    if (cost < bestCost) {
      bestCost = cost;
      best = t.button;
    }
  }
  return best;
}

UIButton* UIFocus::InReadingOrder(int step) const {
  if (targets_.empty()) return nullptr;
  // Rows top to bottom (buttons whose middles lie within a few pixels share a row), left to right.
  static std::vector<const Target*> order;
  order.clear();
  for (const Target& t : targets_) order.push_back(&t);
  std::sort(order.begin(), order.end(), [](const Target* a, const Target* b) {
    const glm::vec2 ca = a->centre(), cb = b->centre();
    if (std::abs(ca.y - cb.y) > 8.f) return ca.y < cb.y;
    return ca.x < cb.x;
  });
  const auto at = std::find_if(order.begin(), order.end(), [this](const Target* t) { return t->button == focused_; });
  if (at == order.end()) return step >= 0 ? order.front()->button : order.back()->button;
  const long n = static_cast<long>(order.size());
  const long i = ((at - order.begin()) + step % n + n) % n;
  return order[static_cast<size_t>(i)]->button;
}

void UIFocus::Update() {
  if (!TakesKeys()) {
    shown_ = false;
    return;
  }
  // The pointer moving or pressing takes over from the keys.
  const glm::vec2 pointer = Input::mousePosition();
  if (Input::GetMouseButtonDown() || glm::length(pointer - pointer_) > 2.f) shown_ = false;
  pointer_ = pointer;

  // Nothing to do for a player who has not touched the keys (a pointer, the built-in player).
  const bool anyKey = Pressed(SDLK_UP) || Pressed(SDLK_DOWN) || Pressed(SDLK_LEFT) || Pressed(SDLK_RIGHT) ||
                      Pressed(SDLK_TAB) || Pressed(SDLK_RETURN) || Pressed(SDLK_KP_ENTER) || Pressed(SDLK_SPACE);
  if (!shown_ && !anyKey) return;
  Reachable(targets_);
  if (!Find(focused_)) focused_ = nullptr;

  const bool back = Input::GetKey(SDLK_LSHIFT) || Input::GetKey(SDLK_RSHIFT);
  glm::vec2 direction{0.f, 0.f};
  int step = 0;
  if (Pressed(SDLK_UP)) direction = {0.f, -1.f};
  if (Pressed(SDLK_DOWN)) direction = {0.f, 1.f};
  if (Pressed(SDLK_LEFT)) direction = {-1.f, 0.f};
  if (Pressed(SDLK_RIGHT)) direction = {1.f, 0.f};
  if (Pressed(SDLK_TAB)) step = back ? -1 : 1;
  if (direction != glm::vec2(0.f) || step != 0) {
    if (!shown_ || !focused_) {
      // The first key shows where the focus is before it moves it.
      shown_ = true;
      if (!focused_) focused_ = InReadingOrder(1);
    } else if (UIButton* next = step != 0 ? InReadingOrder(step) : Towards(direction)) {
      focused_ = next;
    }
    return;
  }
  if ((Pressed(SDLK_RETURN) || Pressed(SDLK_KP_ENTER) || Pressed(SDLK_SPACE)) && focused_ && shown_) {
    UIButton* pressed = focused_;
    UIButton::onAnyPressed().Raise();
    pressed->Click();
  }
}

void UIFocus::Draw(RenderContext& context) {
  if (!ringShown()) return;
  const Target* t = Find(focused_);
  if (!t) return;
  const glm::vec2 size = t->screen.size() + glm::vec2(2.f * ringMargin);
  context.DrawRoundedRectOutline(t->centre(), size, std::min(size.x, size.y) * 0.25f, ringThickness, ringColor);
}

}  // namespace zuno
