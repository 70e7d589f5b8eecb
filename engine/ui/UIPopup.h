#pragma once
#include "engine/ui/UIView.h"

namespace zuno {

// A view shown over the current one, made from a template on request (UIFlow::GetPopup).
// Popups stack in the order shown; a modal popup takes every press that reaches it, so nothing
// beneath it (other views, earlier popups, the world) can be pressed while it shows.
class UIPopup : public UIView {
 public:
  UIPopup() { showAnimation.scale = 0.85f; }
  explicit UIPopup(std::string popupId) : UIPopup() { id = std::move(popupId); }

  bool modal = true;
  bool destroyOnClose = true;  // else it stays, hidden, and may be shown again

  // Hides it (animated unless instant); then it is destroyed unless destroyOnClose is off.
  void Close(bool instant = false) { Hide(instant); }

 protected:
  void AfterHidden() override;
};

}  // namespace zuno
