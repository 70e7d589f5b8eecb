#pragma once
#include "engine/ui/UIView.h"

namespace zuno {

// How dialogs come and go: they grow in with a small overshoot as they fade in, and shrink a
// little as they fade out. Short, so that play is never kept waiting.
inline UIViewAnimation PopInAnimation() { return {0.22f, true, {0.f, 0.f}, 0.85f, Ease::OutQuad, 0.05f}; }
inline UIViewAnimation PopOutAnimation() { return {0.15f, true, {0.f, 0.f}, 0.9f, Ease::InQuad}; }

// A view shown over the current one, made from a template on request (UIFlow::GetPopup).
// Popups stack in the order shown; a modal popup takes every press that reaches it, so nothing
// beneath it (other views, earlier popups, the world) can be pressed while it shows.
class UIPopup : public UIView {
 public:
  UIPopup() {
    showAnimation = PopInAnimation();
    hideAnimation = PopOutAnimation();
  }
  explicit UIPopup(std::string popupId) : UIPopup() { id = std::move(popupId); }

  bool modal = true;
  bool destroyOnClose = true;  // else it stays, hidden, and may be shown again

  // Hides it (animated unless instant); then it is destroyed unless destroyOnClose is off.
  void Close(bool instant = false) { Hide(instant); }

 protected:
  void AfterHidden() override;
};

}  // namespace zuno
