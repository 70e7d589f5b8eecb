/*
 * Decides whether a button may be pressed, raises its click, and shows its state through tint,
 * sprite and scale. SetLayoutContext leaves what the layout found around the button, and ApplyLook
 * uses it to choose the look and to tell FollowPress whether the button is held. A new goal scale
 * puts the button in a list shared by all buttons, which AdvancePresses steps until each one
 * reaches its goal.
 */
#include "engine/ui/UIButton.h"

#include <algorithm>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/tween/Ease.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIGroup.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UIView.h"

namespace zuno {

namespace {
struct AnyPressed {
  Notification<> notification;
};
}  // namespace

Notification<>& UIButton::onAnyPressed() {
  Engine* engine = Engine::Current();
  if (!engine) Log::Fatal("UIButton::onAnyPressed used outside an engine");
  return engine->Local<AnyPressed>().notification;
}
namespace {

constexpr float kPressDownSeconds = 0.05f;
constexpr float kSpringBackSeconds = 0.16f;

// Buttons whose press animation runs; it grows to the most pressed at once and stays.
std::vector<UIButton*>& Pressing() {
  static std::vector<UIButton*> buttons = [] {
    std::vector<UIButton*> v;
    v.reserve(8);
    return v;
  }();
  return buttons;
}

}  // namespace

UIButton::~UIButton() {
  UIInput::Forget(this);
  // AdvancePresses dereferences every pointer in the list, so a button must leave it before it is
  // gone.
  std::erase(Pressing(), this);
}

bool UIButton::IsInteractable() const {
  if (!interactable || !isActiveAndEnabled()) return false;
  for (const GameObject* o = &gameObject(); o; o = o->parent())
    if (const auto* g = o->GetComponent<UIGroup>(); g && !g->interactable) return false;
  return true;
}

bool UIButton::isPressed() const { return UIInput::pressedButton() == this && UIInput::pressedInside(); }

UIGraphic* UIButton::target() const { return targetGraphic ? targetGraphic : GetComponent<UIGraphic>(); }

// ApplyLook does not ask the views, so a button in a view that takes no input can keep its normal
// look while its clicks are refused.
bool UIButton::CanClick() const {
  if (!IsInteractable()) return false;
  for (const GameObject* o = &gameObject(); o; o = o->parent())
    if (const auto* v = o->GetComponent<UIView>(); v && !v->acceptsInput()) return false;
  return true;
}

void UIButton::Click() {
  if (!CanClick()) return;
  onClick.Raise();
  // Read after the onClick handlers have run, so a name they set is used by this same click. A
  // flow found from the button's object upwards comes before the current one; with neither,
  // nothing is raised.
  if (!eventName.empty()) {
    UIFlow* flow = gameObject().GetComponentInParent<UIFlow>();
    if (!flow) flow = UIFlow::Current();
    if (flow) flow->RaiseEvent(eventName);
  }
}

void UIButton::SetLayoutContext(bool groupsInteractable, UIGraphic* firstGraphic) {
  groupsInteractable_ = groupsInteractable;
  firstGraphic_ = firstGraphic;
  contextFrame_ = Time::frameCount();
}

void UIButton::ApplyLook() {
  // Context from an earlier frame may be out of date, so the parents are then searched again.
  const bool fresh = contextFrame_ == Time::frameCount();
  const bool disabled = fresh ? !(interactable && isActiveAndEnabled() && groupsInteractable_) : !IsInteractable();
  if (disabledFade) {
    const float alpha = disabled ? disabledAlpha : 1.f;
    if (disabledFade->alpha != alpha) disabledFade->alpha = alpha;
  }
  UIGraphic* graphic = targetGraphic ? targetGraphic : fresh ? firstGraphic_ : target();
  // This return also skips FollowPress, so a button without a graphic starts no press animation.
  if (!graphic) return;
  const bool pressed = !disabled && isPressed();
  FollowPress(pressed);
  graphic->SetStateTint(disabled ? disabledColor : pressed ? pressedColor : normalColor);
  if (auto* image = dynamic_cast<UIImage*>(graphic))
    image->SetOverrideSprite(disabled && disabledSprite ? disabledSprite
                             : pressed && pressedSprite ? pressedSprite
                                                        : nullptr);
}

}  // namespace zuno

namespace zuno {

void UIButton::FollowPress(bool pressed) {
  const float to = pressed ? pressedScale : 1.f;
  // ApplyLook calls this again and again, so an unchanged goal must not restart the animation. A
  // new goal starts from the scale reached so far: a release at 0.96 rises from there without a
  // jump.
  if (to == pressTo_) return;
  pressFrom_ = pressScale_;
  pressTo_ = to;
  pressT_ = 0.f;
  auto& list = Pressing();
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void UIButton::AdvancePresses() {
  const float dt = Time::unscaledDeltaTime();
  auto& list = Pressing();
  for (size_t i = 0; i < list.size();) {
    UIButton* b = list[i];
    const bool down = b->pressTo_ < b->pressFrom_;
    // Progress runs from 0 to 1: a frame of 0.016 s adds 0.32 on the way down and 0.1 on the way
    // back.
    b->pressT_ = std::min(1.f, b->pressT_ + dt / (down ? kPressDownSeconds : kSpringBackSeconds));
    // Down quickly; back up with a little spring past the rest size.
    const float e = EaseValue(down ? Ease::OutQuad : Ease::OutBack, b->pressT_);
    b->pressScale_ = b->pressFrom_ + (b->pressTo_ - b->pressFrom_) * e;
    if (b->pressT_ >= 1.f) {
      b->pressScale_ = b->pressTo_;
      // The last entry takes this slot and `i` stays put, so that entry is still advanced this
      // frame.
      list[i] = list.back();
      list.pop_back();
    } else {
      ++i;
    }
  }
}

}  // namespace zuno
