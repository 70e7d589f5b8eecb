#pragma once
#include "engine/ui/UIButton.h"

namespace zuno {

// A button that flips `isOn` on each click and shows it: the target image gets onSprite or
// offSprite (when set) and `onObject` is active only while on.
class UIToggle : public UIButton {
 public:
  UIToggle() = default;
  explicit UIToggle(std::string toggleId, bool on = false) : UIButton(std::move(toggleId)), isOn_(on) {}

  SpritePtr onSprite;
  SpritePtr offSprite;
  GameObject* onObject = nullptr;
  Notification<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Sets the value; onValueChanged is raised only when it changes and `notify` is set.
  void SetIsOn(bool on, bool notify = true);

  void Click() override;
  void ApplyLook() override;

 private:
  bool isOn_ = false;
};

}  // namespace zuno
