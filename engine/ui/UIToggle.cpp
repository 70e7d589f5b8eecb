/*
 * Turns a click into a flipped value, a refreshed look and onValueChanged, in that order, before
 * the base button's own click runs.
 */
#include "engine/ui/UIToggle.h"

#include "engine/ui/UIGraphic.h"
#include "engine/ui/UIImage.h"

namespace zuno {

void UIToggle::SetIsOn(bool on, bool notify) {
  const bool changed = on != isOn_;
  isOn_ = on;
  // Applied even when the value is unchanged, so newly assigned sprites show.
  ApplyLook();
  if (changed && notify) onValueChanged.Raise(isOn_);
}

void UIToggle::Click() {
  if (!CanClick()) return;
  SetIsOn(!isOn_);
  UIButton::Click();
}

void UIToggle::ApplyLook() {
  UIButton::ApplyLook();
  if (auto* image = dynamic_cast<UIImage*>(target())) {
    const SpritePtr& look = isOn_ ? onSprite : offSprite;
    if (look) image->sprite = look;
  }
  if (onObject) onObject->SetActive(isOn_);
}

}  // namespace zuno
