#include "engine/ui/UIButton.h"

#include "engine/Time.h"
#include "engine/ui/UIFlow.h"
#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIGroup.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIInput.h"

namespace zuno {

UIButton::~UIButton() { UIInput::Forget(this); }

bool UIButton::IsInteractable() const {
  if (!interactable || !isActiveAndEnabled()) return false;
  for (const GameObject* o = &gameObject(); o; o = o->parent())
    if (const auto* g = o->GetComponent<UIGroup>(); g && !g->interactable) return false;
  return true;
}

bool UIButton::isPressed() const { return UIInput::pressedButton() == this && UIInput::pressedInside(); }

UIGraphic* UIButton::target() const { return targetGraphic ? targetGraphic : GetComponent<UIGraphic>(); }

void UIButton::Click() {
  if (!IsInteractable()) return;
  onClick.Raise();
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
  const bool fresh = contextFrame_ == Time::frameCount();
  UIGraphic* graphic = targetGraphic ? targetGraphic : fresh ? firstGraphic_ : target();
  if (!graphic) return;
  const bool disabled = fresh ? !(interactable && isActiveAndEnabled() && groupsInteractable_) : !IsInteractable();
  const bool pressed = !disabled && isPressed();
  graphic->SetStateTint(disabled ? disabledColor : pressed ? pressedColor : normalColor);
  if (auto* image = dynamic_cast<UIImage*>(graphic))
    image->SetOverrideSprite(disabled && disabledSprite ? disabledSprite
                             : pressed && pressedSprite ? pressedSprite
                                                        : nullptr);
}

}  // namespace zuno
